// The shell's drive of the runner: the start-up states of the first refreshes,
// then one game frame per refresh, and a full shutdown and start-up in the same
// process whenever a game ends with a next run waiting.
#include <string>

#include "Devize/Devize_Splash.h"
#include "Devize/Vornic.h"
#include "IO/IO_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Message.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Shell.h"

namespace {

// Start-up states, numbered as the renderer's.
enum EStartupState {
    STARTUP_MEASURING = 1,
    STARTUP_SPLASH = 2,
    STARTUP_SPLASH_SHOWN = 3,
    STARTUP_START_RUNNER = 4,
    STARTUP_STARTING = 5,
    STARTUP_RUNNING = 7,
};

const SShell* s_shell = nullptr;

void ShowMessage(const char* text) {
    if (s_shell && s_shell->ShowMessage) s_shell->ShowMessage(text);
}

// The launch splash: the bundle's "games/splash" image for the display's orientation.
uint8_t* ShowSplash(int width, int height) {
    size_t size = 0;
    uint8_t* image = Runner_ReadBundleFile(height > width ? "games/splash_portrait.png" : "games/splash.png", &size);
    if (image) DrawSplashScreen(image, size);
    return image;
}

// Physical keys down now: each is held through every step until it goes up.
bool s_keysDown[256] = {};
// Touches down now, by device, and where they are: each refresh reports
// every one to the virtual keys.
struct STouchDown {
    bool down;
    int x, y;
};
STouchDown s_touches[10] = {};

// Hands one event to the input state: a touch sets its device's button word
// and position; a key press queues one key-down event (repeats are the back
// end's to drop).
void FeedInput(const SShellInputEvent& event) {
    const int x = int(event.x), y = int(event.y);
    switch (event.kind) {
        case SShellInputEvent::TouchDown:
        case SShellInputEvent::TouchMove:
        case SShellInputEvent::TouchUp: {
            if (event.device < 0 || event.device >= 10) break;
            const bool down = event.kind != SShellInputEvent::TouchUp;
            IO_SetDevicePosition(event.device, x, y);
            if (event.kind != SShellInputEvent::TouchMove) IO_SetRawButtons(event.device, down ? 1 : 0);
            s_touches[event.device] = STouchDown{down, x, y};
            break;
        }
        case SShellInputEvent::KeyDown:
        case SShellInputEvent::KeyUp: {
            const bool down = event.kind == SShellInputEvent::KeyDown;
            if (event.device < 0 || event.device > 255) break;
            s_keysDown[event.device] = down;
            IO_QueueKeyEvent(down ? 0 : 1, event.device, uint32_t(event.device));
            break;
        }
    }
}

// What is down now, for the next input step.
void FeedHeldInput() {
    for (int key = 0; key < 256; ++key)
        if (s_keysDown[key]) IO_HoldKey(key);
    for (int device = 0; device < 10; ++device)
        if (s_touches[device].down) IO_AddTouchReport(s_touches[device].x, s_touches[device].y, device);
}

}  // namespace

int Shell_Run(const SShell& shell, const SShellConfig& config) {
    if (!shell.Open(config)) {
        g_pDebugConsole->Output("The %s shell could not open its display\n", shell.name);
        return 2;
    }
    s_shell = &shell;
    Platform_SetMessageHandler(ShowMessage);
    Runner_SetDirectories(shell.BundleDirectory(), shell.SaveDirectory());
    int width = 0, height = 0;
    shell.DisplaySize(&width, &height);
    Runner_SetDisplaySize(width, height);
    ALC_SetOutput(shell.audioOutput, shell.audioRate);

    int state = STARTUP_SPLASH;
    uint8_t* splash = nullptr;
    int exitCode = 0;
    bool done = false;
    while (!done) {
        SShellInputEvent event;
        while (shell.PollInput(&event)) FeedInput(event);
        FeedHeldInput();
        shell.MakeCurrent();
        switch (state) {
            case STARTUP_SPLASH:
                splash = ShowSplash(width, height);
                state = STARTUP_SPLASH_SHOWN;
                break;
            case STARTUP_SPLASH_SHOWN:
                state = STARTUP_MEASURING;
                break;
            case STARTUP_MEASURING:
                // Without a display link there is no refresh rate to measure: the
                // game's own speed paces the frames.
                state = STARTUP_START_RUNNER;
                break;
            case STARTUP_START_RUNNER:
                state = STARTUP_STARTING;
                FreeSplash(splash);
                splash = nullptr;
                InitRunner();
                state = STARTUP_RUNNING;
                [[fallthrough]];
            case STARTUP_RUNNING: {
                Runner_Tick();
                // The frame's audio tick has run: mix what the clock advanced.
                if (shell.audioOutput == EALCOutput::Pump) ALC_PumpCurrent(Run_ClockNow());
                const bool quit = shell.QuitRequested();
                if (Runner_GameRunning() && !quit) break;
                exitCode = Run_ExitCode;
                Runner_EndAndReset();
                Runner_ClearFirstRun();
                int requested = 0;
                if (Runner_ExitRequested(&requested)) {
                    exitCode = requested;
                    done = true;
                } else if (quit || !Runner_NextRunPending()) {
                    done = true;
                } else {
                    state = STARTUP_START_RUNNER;
                }
                break;
            }
            default:
                break;
        }
        shell.Present();
    }
    FreeSplash(splash);
    Platform_SetMessageHandler(nullptr);
    s_shell = nullptr;
    shell.Close();
    return exitCode;
}
