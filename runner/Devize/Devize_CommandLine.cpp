// Building, parsing and rebuilding the runner's command line.
#include "Devize/Devize_CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_Error.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Matrix.h"
#include "IO/IO_Record.h"
#include "Physics/Physics_World.h"
#include "Devize/Devize_Splash.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_External.h"
#include "Networking/klSocket.h"
#include "Option/Option_Main.h"
#include "Platform/DebugConsole.h"
#include "Sound/Audio_Main.h"

SStartupState g_Startup;
SRunnerOptions g_RunnerOptions;

namespace {

// The slash form is tried first when stripping, so both forms leave only what follows them.
constexpr char kLaunchPrefix[] = "vedavedu:";
constexpr char kLaunchPrefixSlashes[] = "vedavedu://";

// Any byte below 33 (space, tab, line breaks, control bytes) separates tokens; the unsigned cast
// keeps bytes of 128 and above inside tokens.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) < 33; }

// The option table: each option compared against a whole token, in this order.
struct SOption {
    const char* name;
    void (*apply)(const char*& cursor);
};

// An option's argument: the next token, which enters the argument list too.
std::string NextArgument(const char*& cursor) {
    std::string argument;
    if (CommandLine_NextToken(cursor, argument)) g_Startup.arguments.push_back(argument);
    return argument;
}

// Replaces the whole output mask, so "-audiodebug -debug" ends with mask 2 and loses 0x10.
void SetDebugMode() {
    g_RunnerOptions.debugMode = true;
    g_RunnerOptions.debugOutputMask = 2;
    Physics_InstallAssertHandler();
}

// Names are matched to the whole token, case-sensitively; entries with empty actions are accepted
// and do nothing.
const SOption kOptions[] = {
    {"-debug",
     [](const char*&) {
         // Only before "-game": a game path already given keeps debug mode off.
         if (g_Startup.gamePath.empty()) SetDebugMode();
     }},
    {"-trace", [](const char*&) { g_RunnerOptions.scriptTrace = true; }},
    {"-vmtrace", [](const char*&) { g_RunnerOptions.vmTrace = true; }},
    {"-ext", [](const char*&) { Extension_SetSkipNativeCalls(true); }},
    {"-noerrors", [](const char*&) { g_ErrorDialogsOn = false; }},
    {"-oldexec", [](const char*&) { g_RunnerOptions.oldExec = false; }},
    {"-noaudio", [](const char*&) { Audio_Off = true; }},
    {"-inawindow", [](const char*&) { g_InAWindow = true; }},
    {"-game", [](const char*& c) { g_Startup.gamePath = NextArgument(c); }},
    {"-exit", [](const char*& c) { g_Startup.exitPath = NextArgument(c); }},
    {"-dir", [](const char*& c) { g_RunnerOptions.directory = NextArgument(c); }},
    {"-kldebugpath", [](const char*& c) { g_RunnerOptions.kldebugPath = NextArgument(c); }},
    {"-record",
     [](const char*& c) {
         // -record and -playback share one file name; when both are given, the later name wins and
         // both flags are set.
         IO_RecordFileName = NextArgument(c);
         IO_Recording = true;
     }},
    {"-playback",
     [](const char*& c) {
         IO_RecordFileName = NextArgument(c);
         IO_Playback = true;
     }},
    {"-steam", [](const char*&) { g_ExternalCallsOff = true; }},
    {"-software", [](const char*&) {}},
    {"-intel", [](const char*&) { GR_ClearWorkaround = true; }},
    {"-audiodebug", [](const char*&) { g_RunnerOptions.debugOutputMask |= 0x10; }},
    {"-networkdebug", [](const char*&) { Network_DebugFlag = true; }},
    {"-debugport", [](const char*& c) { g_RunnerOptions.debugPort = atoi(NextArgument(c).c_str()); }},
    {"-vanillaGFX", [](const char*&) {}},
    {"-output", [](const char*& c) { g_RunnerOptions.outputFile = NextArgument(c); }},
    {"-debugoutput",
     [](const char*& c) {
         // From here on the silent console prints what the log console prints.
         g_RunnerOptions.debugOutputFile = NextArgument(c);
         // The silent console now prints what the log console prints.
         g_pSilentConsole = g_pDebugConsole;
     }},
    {"-headless",
     [](const char*&) {
         // Headless mode also skips the splash and puts error handling into headless mode.
         g_RunnerOptions.headless = true;
         g_SplashSkip = true;
         g_ErrorHeadless = true;
     }},
    {"-profiledump",
     [](const char*& c) {
         // Takes two arguments, a file and then a frame count; atoi gives 0 for a missing or
         // non-numeric count.
         g_RunnerOptions.profileDumpFile = NextArgument(c);
         g_RunnerOptions.profileDumpFrames = atoi(NextArgument(c).c_str());
     }},
    {"-sleepmargin", [](const char*& c) { g_SleepMargin = atoi(NextArgument(c).c_str()); }},
    {"-multivb", [](const char*&) {}},
    {"-novb", [](const char*&) {}},
    {"-compresstextures", [](const char*&) {}},
    {"-manualvsync", [](const char*&) {}},
    {"-nodirectinput", [](const char*&) {}},
    {"-nosteamrestart", [](const char*&) {}},
};

void TakeLaunchToken(const std::string& token) {
    std::string rest = token.compare(0, sizeof kLaunchPrefixSlashes - 1, kLaunchPrefixSlashes) == 0
                           ? token.substr(sizeof kLaunchPrefixSlashes - 1)
                           : token.substr(sizeof kLaunchPrefix - 1);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    g_Startup.launchToken = rest;
}

}  // namespace

// Leading separators are skipped. Each quote toggles quoting and is dropped, and separators inside
// quotes are kept, so a"b c"d gives ab cd. There is no escape for a quote. The cursor stops on the
// separator after the token, and false means no token was left.
bool CommandLine_NextToken(const char*& cursor, std::string& token) {
    token.clear();
    if (!cursor) return false;
    while (*cursor != '\0' && IsSeparator(*cursor)) ++cursor;
    if (*cursor == '\0') return false;
    bool quoted = false;
    for (; *cursor != '\0'; ++cursor) {
        const char c = *cursor;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSeparator(c)) break;
        token.push_back(c);
    }
    return true;
}

// The flags are reset before the empty check, so an empty line leaves the defaults. The arguments
// are cleared only for a non-empty line, and gamePath is never reset here, which matters to
// "-debug".
void ParseCommandLine(const char* text) {
    g_RunnerOptions.debugMode = false;
    Extension_SetSkipNativeCalls(false);
    IO_Recording = false;
    IO_Playback = false;
    g_RunnerOptions.oldExec = true;
    Audio_Off = false;
    g_InAWindow = false;
    g_RunnerOptions.debugOutputMask = 0;
    if (!text || *text == '\0') return;
    g_Startup.arguments.clear();

    const char* cursor = text;
    std::string token;
    while (CommandLine_NextToken(cursor, token)) {
        g_Startup.arguments.push_back(token);
        // The plain prefix also matches the slash form, and launch tokens are never compared with
        // options.
        if (token.compare(0, sizeof kLaunchPrefix - 1, kLaunchPrefix) == 0) {
            TakeLaunchToken(token);
            continue;
        }
        for (const SOption& option : kOptions)
            if (token == option.name) {
                option.apply(cursor);
                break;
            }
    }
}

// Refuses any argument that contains a quote, because CommandLine_NextToken cannot carry one. An
// empty argument, or one with a separator, is wrapped in quotes, so {"-game","My Game"} gives
// -game "My Game", which splits back into the same tokens.
std::optional<std::string> CommandLine_Build(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (argument.find('"') != std::string::npos) return std::nullopt;
        bool quote = argument.empty();
        for (char c : argument) quote = quote || IsSeparator(c);
        if (!line.empty()) line += ' ';
        if (quote) line += '"';
        line += argument;
        if (quote) line += '"';
    }
    return line;
}

// Only records the request; Runner_BuildRestartCommandLine acts on it, and a null name becomes
// empty.
void klg_player_run(const char* game, const char* exitGame) {
    g_Startup.nextGamePending = true;
    g_Startup.nextGame = game ? game : "";
    g_Startup.nextGameExit = exitGame ? exitGame : "";
}

const char* klg_player_launch_args() { return g_Startup.launchToken.c_str(); }

bool klg_player_restarted() { return !g_Startup.firstRun; }

// A pending launched game takes priority over returning to the exit game; with neither there is no
// restart and the result is false.
bool Runner_BuildRestartCommandLine() {
    if (g_Startup.nextGamePending) {
        if (!g_Startup.nextGameExit.empty()) {
            g_Startup.commandLine = "-game \"" + g_Startup.nextGame + "\" -exit \"" + g_Startup.nextGameExit + "\"";
            g_pDebugConsole->Output("%s\n", g_Startup.commandLine.c_str());
        } else {
            g_Startup.commandLine = "-game \"" + g_Startup.nextGame + "\"";
        }
        g_Startup.launchedGame = true;
        // The launched game's files lie beside it: bundle and save area both.
        Runner_UseGameDirectories(g_Startup.nextGame.c_str());
        Archive_SetProjectName(nullptr);
        g_Startup.nextGamePending = false;
        g_Startup.nextGame.clear();
        g_Startup.nextGameExit.clear();
        return true;
    }
    if (!g_Startup.exitPath.empty()) {
        // The error state is reset only on the way back to the exit game.
        Code_Error_Reset();
        g_Startup.commandLine = "-game \"" + g_Startup.exitPath + "\"";
        g_Startup.launchedGame = false;
        g_Startup.exitPath.clear();
        Archive_SetProjectName("");
        Runner_ForgetGameDirectories();
        return true;
    }
    return false;
}
