// The runner's spine outside the frame: start-up on the shell's first running
// refresh, one frame per refresh, shutdown and the next run in the same process.
//
// The shell drives it: InitRunner, then Runner_Tick once per refresh while
// Runner_GameRunning holds; when the game has ended, Runner_EndAndReset and
// Runner_ClearFirstRun, then InitRunner again for the next run. The runner never
// ends the process: where it cannot go on and no launcher waits, it asks the
// shell to exit (Runner_ExitRequested).
#pragma once
#include <cstddef>
#include <cstdint>

// ---- what the shell calls -------------------------------------------------------------
void InitRunner();
// One frame; 60 when called while a frame is already running.
int32_t Runner_Tick();
// Ends the game, frees everything and builds the next run's command line.
void Runner_EndAndReset();
void AudioPauseAll(bool suspend);
void AudioResumeAll();
// Whole files in new NUL-terminated blocks (VN_Free them), null when unreadable.
uint8_t* Runner_ReadBundleFile(const char* name, size_t* size);
uint8_t* Runner_ReadFile(const char* path, size_t* size);

// True while the game runs; false before the main loop and once the game ended.
bool Runner_GameRunning();
// Set when the runner would have ended the process (a game that cannot load and
// that no other game launched): the shell exits with the code.
bool Runner_ExitRequested(int* code);
void Runner_RequestExit(int code);
// A start that cannot go on: the game ends with exit code 1; without a launcher
// to return to (and not headless) the shell is asked to exit.
void Runner_StartFailed();
// After Runner_EndAndReset: true when the restart step built the command line of
// another run (a launched game, or the return to the game that launched this one).
bool Runner_NextRunPending();
// The first-run flag: while set, InitRunner builds the command line itself. The
// shell clears it after each Runner_EndAndReset.
void Runner_ClearFirstRun();

// ---- what the shell tells the runner before InitRunner ------------------------------------
// The bundle (read-only game files) and save directories; '/' is added when missing.
void Runner_SetDirectories(const char* bundle, const char* save);
// A shell with a command line of its own (desktop, headless) gives it here; the
// first run uses it instead of "-game" with the bundle's "games/game.ios".
void Runner_SetCommandLine(const char* commandLine);
void Runner_SetDisplaySize(int width, int height);
int Runner_DisplayWidth();
int Runner_DisplayHeight();

// The directories in use, each ending in '/'.
const char* GetBundleDirectory();
const char* GetSaveDirectory();
// A launched game reads and saves beside its own file; forgetting returns to the shell's.
void Runner_UseGameDirectories(const char* gamePath);
void Runner_ForgetGameDirectories();

// ---- the start sequence ----------------------------------------------------------------------
// The subsystems in their fixed order; always true.
bool Runner_InitSubsystems();
// Load, graphics, input, preparation and the main-loop entry.
void StartRunner();
// Hands the header's room order to the room store.
struct SGameHeader;
void Runner_SetRoomOrder(const SGameHeader& header);
// Registers every built-in group (called by Code_Load when it meets the header).
void InitVNXFunctions();
void Runner_FreeAll();
void Runner_ShutdownServices();
// Stores the release-mode flag and chooses the matching ds_grid and vertex accessors.
void vnx_release_mode_native(bool release);
bool Runner_ReleaseMode();

// Platform hooks with no work here.
int ProcessMessages(int value);
int ReportErrorToPlatform(int value);
// The allocator's failure handler: its message becomes a runtime error.
void Runner_MemoryFailHandler(const char* text, int flag);
