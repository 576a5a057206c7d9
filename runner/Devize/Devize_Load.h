// Finding and loading the game archive, the options file beside it and the
// debug side file, and preparing every resource in order so the first room can
// start. Runs inside StartRunner on the main thread:
// RunnerLoadGame -> Code_Load -> Runner_GraphicsInit -> ... -> PrepareGame.
#pragma once
#include <cstddef>
#include <cstdint>

class IniFile;

// Locates and reads the archive (or takes the compiled game's embedded one).
// 0 when the game is loaded. -1 when there is none to read: "Unable to find
// game!!: %s" has been shown and the game ended (with an exit request to the
// shell unless another game launched this one or the run is headless).
int RunnerLoadGame();
// The archive of this start (null before RunnerLoadGame or after a failure).
uint8_t* RunnerLoadGame_Archive(size_t* size);
// The game path after resolution (a full path), "" before.
const char* RunnerLoadGame_Path();
// Seconds of the time of day when the game was loaded.
int64_t RunnerLoadGame_StartTime();

// The options INI in use, null when no "options.ini" was found.
IniFile* RunnerLoadGame_Options();

// The debug side file's kept chunks (the game path with ".kldebug" for its
// extension): null when absent.
struct SDebugSideFile {
    const uint8_t* bytes = nullptr;  // the whole file as loaded
    const uint8_t* dbgi = nullptr;
    const uint8_t* inst = nullptr;  // after the u32 count
    uint32_t instCount = 0;
    const uint8_t* scpt = nullptr;
    size_t size = 0;  // the whole file
};
const SDebugSideFile& RunnerLoadGame_DebugFile();

// Keys of "options.ini" (section "iOS" unless stated): splash and texture
// options of "tvOS" and "iOS", the four orientations, "Debug" and "Trace".
void Runner_ReadIniOptions(IniFile* ini);
void Runner_ReadSplashOptions(IniFile* ini);
// Copies the four orientation keys of a launched game's options into the kept ones.
void Runner_MergeIniOrientations(IniFile* kept, const IniFile* fresh);

// The window, the graphics device and the sprite and background textures.
bool Runner_GraphicsInit();
// The chunk pass, the prepare steps and the main-loop entry. False when the
// archive fails to load or a step fails (its message shown); the main loop is
// not entered then.
bool PrepareGame();
bool Runner_PrepareSteps();

// Game end: the paths and timelines, the descriptor, the debug side file and
// the archive kept by the load.
void RunnerLoadGame_Free();

// Last of the game-end frees, when nothing refers into the archive any more:
// an archive read from a file is released (an embedded one belongs to the game).
void RunnerLoadGame_ReleaseArchive();

// Platform stubs that report success.
int ShowVideo(const char* file, bool fullScreen, bool loop);
int ShowImage(const char* file, bool fullScreen, int delay);
int ShowText(const char* file, bool fullScreen, int delay);
