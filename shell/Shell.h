// The platform shell: what start-up and the frame need from the platform, one
// function table per back end (headless here; the desktop window later). The
// shell owns the process: it opens the display and its GL context, drives the
// runner one refresh at a time (Shell_Run) and exits with the game's code.
#pragma once
#include <cstdint>
#include <string>

#include "Sound/VOZadaDO/ALc.h"

struct SShellConfig {
    std::string bundleDirectory;  // the game's read-only files
    std::string saveDirectory;    // where the game writes
    std::string inputRecording;   // a file of recorded input events to play, "" for none
    int displayWidth = 320;       // a portrait phone display
    int displayHeight = 568;
};

// One input event as the shell hands it to the input module.
struct SShellInputEvent {
    enum Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp } kind = TouchDown;
    int device = 0;  // touch index, or key code for key events
    float x = 0, y = 0;
};

struct SShell {
    const char* name;
    // Opens the display with a GL ES 2 context made current. False, with
    // nothing left open, when the platform refuses.
    bool (*Open)(const SShellConfig& config);
    // Releases everything Open made; safe when nothing is open.
    void (*Close)();
    void (*DisplaySize)(int* width, int* height);
    bool (*MakeCurrent)();
    // Shows the frame drawn since the last present.
    void (*Present)();
    // The next pending input event; false when there is none.
    bool (*PollInput)(SShellInputEvent* event);
    // The platform asked the application to quit.
    bool (*QuitRequested)();
    const char* (*BundleDirectory)();
    const char* (*SaveDirectory)();
    // A message the player must see (the platform's alert).
    void (*ShowMessage)(const char* text);
    // Monotonic clock in microseconds.
    int64_t (*Microseconds)();
    // Where the runner's audio device sends its frames: SDL's output (float
    // stereo, mixed in SDL's callback) on the desktop; the pump on the
    // headless shell, which Shell_Run feeds after every frame with the frames
    // the frame clock advanced, so headless runs repeat exactly.
    EALCOutput audioOutput;
    int audioRate;  // asked of the platform, Hz
};

// Runs the runner on a shell until the game ends without a next run, and
// answers the exit code: the game's own, 1 when the runner could not start the
// game, 2 when the shell could not open.
int Shell_Run(const SShell& shell, const SShellConfig& config);
// After each refresh: presents when the frame requested it, then clears the request.
void Shell_PresentIfRequested(const SShell& shell);
