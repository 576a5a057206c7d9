#include "desktop/Shell_DesktopRecording.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "desktop/Shell_Desktop.h"

namespace {

SRecordingRules s_rules;
double s_slow = 1.0;
SShell s_shell;
std::chrono::steady_clock::time_point s_next;

bool Open(const SShellConfig& config) {
    // Pads are not in the record: every controller is ignored but one that
    // does not exist.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x0000/0x0000");
    s_next = std::chrono::steady_clock::now();
    return Shell_Desktop().Open(config);
}

bool PollInput(SShellInputEvent* event) {
    SShellInputEvent live;
    while (Shell_Desktop().PollInput(&live)) {
        if (!Recording_Filter(s_rules, live, Shell_FrameState().gameFrames, event)) continue;
        // A key's finger goes where a script's finger at the same GUI point
        // goes: points depend on the window's scale (twice the phone's points
        // when the screen has room), which the fixed rule cannot know.
        const int64_t zone = event->id - kRecordingFingerId;
        if ((event->kind == SShellInputEvent::TouchDown || event->kind == SShellInputEvent::TouchUp) && zone >= 0 && zone < 3)
            Shell_GuiToPoints(s_shell, kRecordingFingerGui[zone][0], kRecordingFingerGui[zone][1], &event->x, &event->y);
        return true;
    }
    return false;
}

// Shows the frame, then waits out the rest of its time on the real clock.
void Present() {
    Shell_Desktop().Present();
    const int64_t wait = Recording_FrameWait(Shell_FrameState().gameFrames, s_rules.continueFrame, s_slow);
    const auto now = std::chrono::steady_clock::now();
    if (wait == 0) {
        s_next = now;
        return;
    }
    s_next += std::chrono::microseconds(wait);
    if (s_next < now) s_next = now;  // a slow frame is not made up for
    std::this_thread::sleep_until(s_next);
}

bool NoDisplayLink() { return false; }

}  // namespace

const SShell& Shell_DesktopRecording(const SRecordingRules& rules, double slow) {
    s_rules = rules;
    s_slow = slow;
    s_shell = Shell_Desktop();
    s_shell.name = "desktop recording";
    s_shell.Open = Open;
    s_shell.PollInput = PollInput;
    s_shell.Present = Present;
    s_shell.DisplayLinkSupported = NoDisplayLink;
    s_shell.audioOutput = EALCOutput::Pump;
    s_shell.virtualClock = true;
    return s_shell;
}
