// The runner's command line: built at the first start ("-game" with the archive
// path), rebuilt by the restart step for the next run, and parsed into the
// option state at every start.
//
// Tokens are separated by characters below 33 (space, tabs, line ends); a double
// quote toggles a quoted stretch, in which such characters belong to the token,
// and is itself dropped. A literal double quote cannot be passed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---- start-up state (process-wide; lives across restarts) ------------------------------
struct SStartupState {
    std::string commandLine;  // this run's command line
    bool firstRun = true;     // while set, InitRunner builds the command line itself
    std::string gamePath;     // "-game"; the load replaces it with the resolved path
    std::string exitPath;     // "-exit": the game to return to when this one ends
    std::string currentGame;  // the first game loaded: the game a launched one returns to
    // The request of the built-in that launches another game, consumed by the restart step.
    bool nextGamePending = false;
    std::string nextGame, nextGameExit;
    // This run was started by a next-game request: load failures and unresolved
    // names end the game (back to the launcher) instead of stopping the runner.
    bool launchedGame = false;
    std::vector<std::string> arguments;  // every token of the last parse, in order
    std::string launchToken;             // "vedavedu:" token without its prefix
};
extern SStartupState g_Startup;

// ---- options ------------------------------------------------------------------------------
// Values the options set that no other subsystem keeps itself.
struct SRunnerOptions {
    bool debugMode = false;      // "-debug" (before "-game"), or the "Debug" key of options.ini
    int32_t debugOutputMask = 0; // 2 with "-debug", | 0x10 with "-audiodebug"
    bool scriptTrace = false;    // "-trace": the interpreter logs every script it enters
    bool vmTrace = false;        // "-vmtrace"
    bool oldExec = true;         // cleared by "-oldexec"; nothing reads it
    std::string directory;       // "-dir"; nothing reads it
    std::string kldebugPath;     // "-kldebugpath"; nothing reads it
    std::string outputFile;      // "-output"; nothing reads it
    std::string debugOutputFile; // "-debugoutput"
    bool headless = false;       // "-headless"
    std::string profileDumpFile; // "-profiledump" report file and interval in seconds, read when the main loop is entered
    int32_t profileDumpFrames = 0;
    int32_t debugPort = 0;       // "-debugport": the debug server's port; the game then waits for a debugger
};
extern SRunnerOptions g_RunnerOptions;

// Parses a command line into the option state. A null or empty text only resets
// the per-parse flags (and keeps the argument list of the last parse).
void ParseCommandLine(const char* text);

// Reads the token at *cursor (skipping what separates it), advancing past it.
// False, with nothing read, when only separators remain.
bool CommandLine_NextToken(const char*& cursor, std::string& token);

// A command line whose tokens are the given arguments: an argument holding a
// separator, or an empty one, is quoted. Nullopt when an argument holds a double
// quote, which the tokenizer cannot give back.
std::optional<std::string> CommandLine_Build(const std::vector<std::string>& arguments);

// The built-in that launches another game records its request here.
void klg_player_run(const char* game, const char* exitGame);
// The launch token, "" when none was given.
const char* klg_player_launch_args();
// True on any run after the first.
bool klg_player_restarted();

// The next run's command line (after a game end): the launched game's when a
// request is pending, the game to return to when this run was launched, else
// unchanged. True when the command line was replaced.
bool Runner_BuildRestartCommandLine();
