/*
 * Applies the recording rules to one live event: window and visibility events other than resizes
 * are dropped, everything else waits until the script's frames are done, and the three configured
 * keys become touches at fixed points.
 */
#include "Shell_Recording.h"

#include <cmath>

bool Recording_Filter(const SRecordingRules& rules, const SShellInputEvent& in, int64_t gameFrames, SShellInputEvent* out) {
    switch (in.kind) {
        // Resizes pass before the frame check, so the window follows the user even while the
        // script plays.
        case SShellInputEvent::Resized: *out = in; return true;
        case SShellInputEvent::FocusLost:
        case SShellInputEvent::FocusGained:
        case SShellInputEvent::Hidden:
        case SShellInputEvent::Shown:
        case SShellInputEvent::Tilt: return false;
        default: break;
    }
    // The script still plays: the player's hands wait for frame K + 1.
    if (gameFrames < rules.continueFrame) return false;
    if (in.kind == SShellInputEvent::KeyDown || in.kind == SShellInputEvent::KeyUp) {
        // With pointsPerGui 2, left arrow (37) going down becomes a TouchDown with id
        // kRecordingFingerId at (40, 500); going up sends the matching TouchUp.
        for (int zone = 0; zone < 3; ++zone) {
            if (in.id != rules.keys[zone]) continue;
            *out = SShellInputEvent{};
            out->kind = in.kind == SShellInputEvent::KeyDown ? SShellInputEvent::TouchDown : SShellInputEvent::TouchUp;
            out->id = kRecordingFingerId + zone;
            out->x = kRecordingFingerGui[zone][0] * rules.pointsPerGui;
            out->y = kRecordingFingerGui[zone][1] * rules.pointsPerGui;
            return true;
        }
    }
    *out = in;
    return true;
}

std::vector<SShellScriptEvent> Recording_ScriptPrefix(const std::vector<SShellScriptEvent>& script, int64_t k) {
    std::vector<SShellScriptEvent> prefix;
    for (const SShellScriptEvent& e : script)
        if (e.frame <= k) prefix.push_back(e);
    return prefix;
}

// With slow 2, the wait is llround(16666.67 × 2) = 33333 µs. NaN, infinity or any value up to 1
// counts as 1, which gives 16667.
int64_t Recording_FrameWait(int64_t gameFrames, int64_t continueFrame, double slow) {
    if (gameFrames < continueFrame) return 0;
    const double factor = std::isfinite(slow) && slow > 1.0 ? slow : 1.0;
    return int64_t(std::llround(1e6 / 60.0 * factor));
}
