// The runner's command line: tokens and quoting, every option's effect, the
// launch token and the command lines of the next run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Networking/klSocket.h"
#include "Devize/Devize_Splash.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Extension/Extension_External.h"
#include "Option/Option_Main.h"
#include "Graphics/Graphics_Matrix.h"
#include "IO/IO_Record.h"
#include "Sound/Audio_Main.h"

namespace {

// Collects the tokens in order by calling CommandLine_NextToken until it returns false; the
// function advances the cursor past each token it hands back, so an empty or blank text gives an
// empty vector.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> tokens;
    std::string token;
    const char* cursor = text;
    while (CommandLine_NextToken(cursor, token)) tokens.push_back(token);
    return tokens;
}

// SetUp puts every global the parser writes back to its default, including a sleep margin of 10,
// so each test, and each case of EveryOptionHasItsEffect that calls it again, starts from the same
// state.
class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        ResetErrorRoad();
        g_SplashSkip = false;
        g_ExternalCallsOff = false;
        g_SleepMargin = 10;
        GR_ClearWorkaround = false;
        Network_DebugFlag = false;
        IO_RecordFileName.clear();
    }
    // A launched game's folders stay in force until forgotten: a later test's
    // start would look for its game in them.
    void TearDown() override { Runner_ForgetGameDirectories(); }
};

}  // namespace

// Spaces, tabs, CR and LF all separate tokens. Quotes are removed and may open and close anywhere
// inside a token, so the space between them stays part of it. A quote that is never closed runs to
// the end of the text.
TEST_F(CommandLine, TokensFollowTheQuotingRules) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"-game \"/My Games/game.ios\"", {"-game", "/My Games/game.ios"}},
        {"  -a\t-b\r\n-c  ", {"-a", "-b", "-c"}},
        {"pre\"fix with\"space", {"prefix withspace"}},  // a quoted stretch anywhere in a token
        {"\"\" x", {"", "x"}},                            // an empty quoted token is a token
        {"\"unterminated quote", {"unterminated quote"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// CommandLine_Build quotes each argument so that tokenizing its line gives the same vector back,
// even for empty, tab, newline or 10000-character arguments. An argument holding a double quote
// cannot be written that way, so no line is built.
TEST_F(CommandLine, BuiltLinesGiveTheArgumentsBack) {
    const std::vector<std::vector<std::string>> cases = {
        {"-game", "/tmp/a b/game.ios", "-headless"},
        {"", "x"},
        {"tab\there", "line\nend"},
        {std::string(10000, 'p')},  // longer than any fixed token buffer
    };
    for (const auto& arguments : cases) {
        const std::optional<std::string> line = CommandLine_Build(arguments);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(Tokens(line->c_str()), arguments) << *line;
    }
    EXPECT_FALSE(CommandLine_Build({"-game", "say \"hi\""}).has_value());
}

// 250 "-xN" tokens, plus -game, the path, -sleepmargin and 4, make 254 arguments. Option values
// are counted as arguments too.
TEST_F(CommandLine, ManyArgumentsAndLongTokensAreKeptWhole) {
    std::string line;
    for (int i = 0; i < 250; ++i) line += " -x" + std::to_string(i);
    const std::string longPath(6000, 'a');
    line += " -game " + longPath + " -sleepmargin 4";
    ParseCommandLine(line.c_str());
    EXPECT_EQ(g_Startup.arguments.size(), 254u);
    EXPECT_EQ(g_Startup.gamePath, longPath);
    EXPECT_EQ(g_SleepMargin, 4);
}

// Each line's effect is checked on its own globals. For example, -debug sets the output mask to 2
// and -audiodebug adds 0x10, giving 0x12. -oldexec clears oldExec. An option missing its value
// reads 0 or leaves the path empty. Unknown options only add to the argument list.
TEST_F(CommandLine, EveryOptionHasItsEffect) {
    struct Case {
        const char* line;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"-noerrors", [] { return !g_ErrorDialogsOn; }},
        {"-headless", [] { return g_ErrorHeadless && g_SplashSkip && g_RunnerOptions.headless; }},
        {"-ext", [] { return Extension_GetSkipNativeCalls(); }},
        {"-debug", [] { return g_RunnerOptions.debugMode && g_RunnerOptions.debugOutputMask == 2; }},
        {"-debug -audiodebug", [] { return g_RunnerOptions.debugOutputMask == 0x12; }},
        {"-trace", [] { return g_RunnerOptions.scriptTrace; }},
        {"-vmtrace", [] { return g_RunnerOptions.vmTrace; }},
        {"-oldexec", [] { return !g_RunnerOptions.oldExec; }},
        {"-noaudio", [] { return Audio_Off; }},
        {"-inawindow", [] { return g_InAWindow; }},
        {"-game \"a b.ios\"", [] { return g_Startup.gamePath == "a b.ios"; }},
        {"-exit back.ios", [] { return g_Startup.exitPath == "back.ios"; }},
        {"-dir d -kldebugpath k", [] { return g_RunnerOptions.directory == "d" && g_RunnerOptions.kldebugPath == "k"; }},
        {"-record rec.bin", [] { return IO_Recording && !IO_Playback && IO_RecordFileName == "rec.bin"; }},
        {"-playback play.bin", [] { return IO_Playback && !IO_Recording && IO_RecordFileName == "play.bin"; }},
        {"-steam", [] { return g_ExternalCallsOff; }},
        {"-intel", [] { return GR_ClearWorkaround; }},
        {"-networkdebug", [] { return Network_DebugFlag; }},
        {"-output out.txt", [] { return g_RunnerOptions.outputFile == "out.txt"; }},
        {"-profiledump prof.txt 300", [] { return g_RunnerOptions.profileDumpFile == "prof.txt" && g_RunnerOptions.profileDumpFrames == 300; }},
        {"-sleepmargin 3", [] { return g_SleepMargin == 3; }},
        {"-sleepmargin", [] { return g_SleepMargin == 0; }},  // a missing number reads 0
        {"-game", [] { return g_Startup.gamePath.empty(); }},
        {"-software -vanillaGFX -multivb -novb -unknown", [] { return g_Startup.arguments.size() == 5; }},
    };
    // SetUp is called by hand so that flags set by the previous case cannot make this one pass.
    for (const Case& c : cases) {
        SetUp();
        ParseCommandLine(c.line);
        EXPECT_TRUE(c.holds()) << c.line;
    }
}

// A -debug that follows -game is ignored. The game path is cleared between the parses so the first
// parse's game does not carry into the second.
TEST_F(CommandLine, DebugCountsOnlyBeforeTheGame) {
    ParseCommandLine("-game g.ios -debug");
    EXPECT_FALSE(g_RunnerOptions.debugMode);
    g_Startup.gamePath.clear();
    ParseCommandLine("-debug -game g.ios");
    EXPECT_TRUE(g_RunnerOptions.debugMode);
}

// The flags are reset even when the new line is empty. The seven tokens of the first line are
// still the stored arguments, so an empty parse does not replace them.
TEST_F(CommandLine, EachParseResetsThePerRunFlags) {
    ParseCommandLine("-ext -noaudio -inawindow -debug -record r -audiodebug");
    ParseCommandLine("");
    EXPECT_FALSE(Extension_GetSkipNativeCalls());
    EXPECT_FALSE(Audio_Off);
    EXPECT_FALSE(g_InAWindow);
    EXPECT_FALSE(g_RunnerOptions.debugMode);
    EXPECT_FALSE(IO_Recording);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0);
    // An empty line keeps the arguments of the last parse.
    EXPECT_EQ(g_Startup.arguments.size(), 7u);
}

TEST_F(CommandLine, TheLaunchTokenLosesItsPrefixAndOneTrailingSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"vedavedu://level3/", "level3"},
        {"vedavedu:level3", "level3"},
        {"vedavedu://a/b//", "a/b/"},
        {"vedavedu:", ""},
    };
    for (const auto& [line, token] : cases) {
        ParseCommandLine(line);
        EXPECT_STREQ(klg_player_launch_args(), token) << line;
    }
}

// With no pending klg_player_run there is nothing to build, so false is returned and the line is
// unchanged. A run request gives a line with -game for the next game and -exit for the current
// one. It marks the game as launched and points the bundle and save folders at the next game's
// folder. Parsing that line and building again returns to the exit game, with the launch flag and
// exit path cleared. A null exit path gives a line with -game only.
TEST_F(CommandLine, TheNextRunsCommandLines) {
    g_Startup.commandLine = "-game \"first.ios\"";
    EXPECT_FALSE(Runner_BuildRestartCommandLine());
    EXPECT_EQ(g_Startup.commandLine, "-game \"first.ios\"");

    klg_player_run("/games/other/next.ios", "/games/first.ios");
    EXPECT_TRUE(Runner_BuildRestartCommandLine());
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/other/next.ios\" -exit \"/games/first.ios\"");
    EXPECT_TRUE(g_Startup.launchedGame);
    EXPECT_STREQ(GetBundleDirectory(), "/games/other/");
    EXPECT_STREQ(GetSaveDirectory(), "/games/other/");

    ParseCommandLine(g_Startup.commandLine.c_str());
    EXPECT_TRUE(Runner_BuildRestartCommandLine());
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/first.ios\"");
    EXPECT_FALSE(g_Startup.launchedGame);
    EXPECT_TRUE(g_Startup.exitPath.empty());

    klg_player_run("/games/solo.ios", nullptr);
    EXPECT_TRUE(Runner_BuildRestartCommandLine());
    EXPECT_EQ(g_Startup.commandLine, "-game \"/games/solo.ios\"");
}
