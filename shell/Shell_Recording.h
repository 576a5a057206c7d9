// The desktop recording mode's rules, apart from any window so tests can hold
// them: what reaches the runner of the player's live input while a run is
// recorded. Nothing the record cannot hold may reach play: no focus loss or
// visibility change (the game would pause), no tilt, no pads. Three keys hold a
// finger each at a fixed point of the phone's left, right and jump zones, and
// while the run is still fed from its script ("continue from frame K") live
// input is not taken at all.
#pragma once
#include <cstdint>
#include <vector>

#include "Shell.h"

struct SRecordingRules {
    int64_t continueFrame = 0;     // the script feeds frames 1 to K; live input from K + 1
    float pointsPerGui = 2.0f;     // display points of one GUI unit (the phone: 320 / 160)
    int32_t keys[3] = {37, 39, 32};  // left arrow, right arrow, space: the left, right and jump fingers
};

// The GUI points the three fingers hold: inside the left (x below 47), right
// (47 to 93, also while left is held) and jump (beyond 103) zones of the band.
constexpr float kRecordingFingerGui[3][2] = {{20.0f, 250.0f}, {75.0f, 250.0f}, {130.0f, 250.0f}};
// Touch ids of the three key fingers, apart from any the platform gives.
constexpr int64_t kRecordingFingerId = 0x7265630000LL;

// What the runner takes of one live event in the frame after `gameFrames`:
// false when it is dropped, else *out.
bool Recording_Filter(const SRecordingRules& rules, const SShellInputEvent& in, int64_t gameFrames, SShellInputEvent* out);
// The events of the script's first K frames (K = 0: none).
std::vector<SShellScriptEvent> Recording_ScriptPrefix(const std::vector<SShellScriptEvent>& script, int64_t k);
// Microseconds to wait after presenting the frame: none while the script still
// feeds the run (it plays as fast as it can), else a 60th of a second times
// the slow-down (at least 1).
int64_t Recording_FrameWait(int64_t gameFrames, int64_t continueFrame, double slow);
