// The platform shell: what start-up and the frame need from the platform, one
// function table per back end (headless: an off-screen context on the virtual
// clock; desktop: an SDL window). The shell owns the process: it opens the
// display and its GL context, drives the runner one refresh at a time
// (Shell_Run) and answers the game's exit code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Sound/VOZadaDO/ALc.h"

// What the game is told it runs on. The desktop is the computer the game's
// own code knows (os_type 0, os_device -1, the monitor's size); the phone
// (os_type 3, device 4, a 320 x 568 display) and the tablet (os_type 3,
// device 2, a 768 x 1024 display) are the handhelds it was made for.
enum class EShellDevice { Desktop, Phone, Tablet };
// "desktop", "phone", "tablet"; false for anything else.
bool Shell_ParseDevice(const std::string& name, EShellDevice* out);
const char* Shell_DeviceName(EShellDevice device);

// One line of an input script (Shell_InputScript.h): fed as live input at the
// start of its game frame, or a report of the game's state after it.
struct SShellScriptEvent {
    enum Kind { Key, PadButton, Finger, Report } kind = Key;
    int64_t frame = 0;     // game frames from 1
    int32_t code = 0;      // key code, gamepad constant or finger 0 ... 9
    float x = 0, y = 0;    // a finger's position in GUI coordinates
    bool down = false;
    std::string name;      // a report's name
    int line = 0;
};

struct SShellConfig {
    std::string bundleDirectory;  // the folder holding games/ (read-only files)
    std::string saveDirectory;    // where the game writes
    std::string inputRecording;   // a file of recorded input events to play, "" for none
    int displayWidth = 320;       // pixels; a portrait phone display
    int displayHeight = 568;
    // On the virtual clock, microseconds between the display's refreshes (a
    // 60 Hz display; at least 1); the start-up measures its rate from them.
    int64_t virtualRefreshMicroseconds = 16667;
    int frames = 0;               // game frames to run before ending the game; 0: until it ends
    bool restartOnEnd = false;    // a game end restarts the runner in place, as on the phone
    std::string lastFramePng;     // where the last frame is saved as a PNG, "" for nowhere
    EShellDevice device = EShellDevice::Phone;
    std::vector<SShellScriptEvent> inputScript;  // in frame order
    // An arcade controller's key letters are read as its buttons (pad 0), not as keys.
    bool arcadeController = false;
    // URLs opened into the application at launch; they reach the extensions once the game runs.
    std::vector<std::string> openURLs;
    // The game's leaderboards that rank the smaller score first (fastest
    // times); the shell's own game service ranks every other board larger first.
    std::vector<std::string> lowerIsBetterBoards;
};

// One input event as a back end queues it; positions are in points (display
// pixels divided by the content scale).
struct SShellInputEvent {
    enum Kind {
        TouchDown, TouchMove, TouchUp,  // a finger, id names it
        MouseDown, MouseMove, MouseUp,  // the left button of the pointer
        KeyDown, KeyUp,                 // id is the key code
        FocusLost, FocusGained,         // the application resigns or becomes active
        Hidden, Shown,                  // the window left or returned to the screen
        Tilt,                           // x, y, z in g
        Resized,                        // x, y: the new drawable size in pixels; id 1: the game asked for
                                        //   it (its window built-ins), and the room is laid out for it at once
        AudioInterruption,              // id: 1 begins, 0 ends
        AudioRouteChange,               // id: the reason; text: the previous route
        ArcadeButton,                   // id: the arcade controller's button code; x: 1 down, 0 up
        OpenURL,                        // text, source, annotation
    } kind = TouchDown;
    int64_t id = 0;
    float x = 0, y = 0, z = 0;
    std::string text, source, annotation;
};

struct SShell {
    const char* name;
    // Opens the display with a GL ES 2 context made current. False, with
    // nothing left open, when the platform refuses.
    bool (*Open)(const SShellConfig& config);
    // Releases everything Open made; safe when nothing is open.
    void (*Close)();
    // The drawable's size in pixels.
    void (*DisplaySize)(int* width, int* height);
    bool (*MakeCurrent)();
    // The framebuffer the screen is drawn into (0: the window's own).
    uint32_t (*ScreenFramebuffer)();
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
    // Points to pixels (known once the display is open).
    float (*ContentScale)();
    // Present blocks until the display's next refresh (vsync), so frames can
    // be driven by the display; false where it cannot be trusted (no window,
    // a software renderer, a virtual X server): a 1/120 s timer drives them.
    bool (*DisplayLinkSupported)();
    // Runs the headless shell on the virtual clock (Platform/Timing.h).
    bool virtualClock;
    // Turns the display to a status-bar orientation (1 portrait, 2 upside
    // down, 3 landscape right, 4 landscape left); null when it cannot turn.
    void (*SetOrientation)(int statusBar);
};

// Tells the runner which device it runs on (os_type, os_device, the device
// model and whether pads start at 0); the display size is the shell's.
void Shell_ApplyDevice(EShellDevice device);

// Called after each scripted report's frame; the game program prints its state.
using ShellReportHook = void (*)(const char* name, int64_t frame);
void Shell_SetReportHook(ShellReportHook hook);
// Called after every game frame (frames counted from 1); null for none.
using ShellFrameHook = void (*)(int64_t frame);
void Shell_SetFrameHook(ShellFrameHook hook);

// A scripted finger's position: GUI coordinates back to the shell's display
// points, through the inverse of the last frame's GUI transform. Whatever feeds
// fingers as a script does (the script itself, an authoring tool) goes through it.
void Shell_GuiToPoints(const SShell& shell, float gx, float gy, float* px, float* py);

// Runs the runner on a shell until the game ends without a next run, and
// answers the exit code: the game's own, 1 when the runner could not start the
// game or a fatal error ended it, 2 when the shell could not open.
int Shell_Run(const SShell& shell, const SShellConfig& config);

// What the frame driver keeps, for the debug overlay and tests.
struct SShellFrameState {
    int startupState = 2;          // 1 measuring, 2 splash, 3 splash shown, 4 start runner, 5 starting, 7 running
    bool displayLinkSupported = false;
    bool displayLinkInUse = false;
    double displayRate = 60.0;     // refreshes per second, measured at start-up
    int64_t animationFrameInterval = 1;  // refreshes per game frame
    int64_t presentDuration = 0;   // microseconds the last present took
    int backbufferWidth = 1024, backbufferHeight = 768;
    int64_t refreshes = 0;         // refreshes run
    int64_t gameFrames = 0;        // Runner_Tick calls of the running state
    int runnerStarts = 0;          // InitRunner calls
    int64_t presents = 0;
};
const SShellFrameState& Shell_FrameState();
// Writes the screen framebuffer's pixels as an RGBA PNG, replacing the file
// whole or not at all; a failure is said on the console and remembered
// (OutputFile_AnyFailed), as the program's own output.
void Shell_SaveFramePng(const char* path, int width, int height);

// Seconds spent in each refresh's wait by the timer driver.
constexpr double kShellTimerInterval = 1.0 / 120.0;
// Presents when the frame requested it (End_Frame's request), then clears the
// request; a refresh that drew nothing for the display leaves the last frame standing.
void Shell_PresentIfRequested(const SShell& shell);
