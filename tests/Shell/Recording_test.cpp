// The desktop recording mode's rules, without a window: what of the player's
// live input reaches a recorded run, where the three keys put their fingers,
// the script's first frames and the pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellEvent.h"
#include "Shell_InputScript.h"
#include "Shell_Recording.h"

namespace {

TEST(Recording, NothingTheRecordCannotHoldReachesTheRunAndTheKeysWaitForTheirFrame) {
    SRecordingRules rules;
    rules.continueFrame = 600;
    struct SCase {
        SShellInputEvent::Kind kind;
        int64_t frames;  // game frames run before the event
        bool taken;
    };
    const SCase cases[] = {
        {SShellInputEvent::FocusLost, 700, false}, {SShellInputEvent::FocusGained, 700, false},
        {SShellInputEvent::Hidden, 700, false},    {SShellInputEvent::Shown, 700, false},
        {SShellInputEvent::Tilt, 700, false},      {SShellInputEvent::Resized, 10, true},
        // The script still plays frames 1 to 600: the hands wait.
        {SShellInputEvent::KeyDown, 599, false},   {SShellInputEvent::MouseDown, 599, false},
        {SShellInputEvent::TouchDown, 0, false},
        // Frame 601 is the player's.
        {SShellInputEvent::KeyDown, 600, true},    {SShellInputEvent::MouseDown, 600, true},
        {SShellInputEvent::TouchUp, 900, true},
    };
    for (const SCase& c : cases) {
        SShellInputEvent out;
        EXPECT_EQ(Recording_Filter(rules, ShellEvent(c.kind, 65), c.frames, &out), c.taken) << int(c.kind) << " after " << c.frames;
    }
}

TEST(Recording, TheThreeKeysHoldFingersInsideTheLeftRightAndJumpZones) {
    SRecordingRules rules;
    rules.pointsPerGui = 2.0f;
    const SShellInputEvent::Kind touches[2] = {SShellInputEvent::TouchDown, SShellInputEvent::TouchUp};
    int64_t ids[3] = {};
    for (int zone = 0; zone < 3; ++zone) {
        for (int up = 0; up < 2; ++up) {
            SShellInputEvent out;
            ASSERT_TRUE(Recording_Filter(rules, ShellEvent(up ? SShellInputEvent::KeyUp : SShellInputEvent::KeyDown, rules.keys[zone]), 0, &out));
            EXPECT_EQ(out.kind, touches[up]);
            EXPECT_FLOAT_EQ(out.x, 2.0f * kRecordingFingerGui[zone][0]);
            EXPECT_FLOAT_EQ(out.y, 2.0f * kRecordingFingerGui[zone][1]);
            ids[zone] = out.id;
        }
        // The phone's band, and each zone's own bounds (right stays right while left is held).
        const float x = kRecordingFingerGui[zone][0], y = kRecordingFingerGui[zone][1];
        EXPECT_TRUE(y > 160 && y < 345) << zone;
        if (zone == 0) {
            EXPECT_LT(x, 47);
        } else if (zone == 1) {
            EXPECT_TRUE(x >= 47 && x <= 93) << x;
        } else {
            EXPECT_GT(x, 103);  // the jump is held by its finger wherever it is
        }
        if (zone < 2) {
            EXPECT_LT(x, 120) << "a held left or right touch counts only below 120";
        }
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // Any other key is the key itself.
    SShellInputEvent out;
    ASSERT_TRUE(Recording_Filter(rules, ShellEvent(SShellInputEvent::KeyDown, 27), 0, &out));
    EXPECT_EQ(out.kind, SShellInputEvent::KeyDown);
    EXPECT_EQ(out.id, 27);
}

TEST(Recording, TheScriptFeedsItsFirstFramesAtFullSpeedThenFramesTakeTheirTime) {
    std::vector<SShellScriptEvent> script;
    std::string error;
    ASSERT_TRUE(InputScript_Parse("1 key a down\n600 finger 0 1 2 down\n601 finger 0 1 2 up\n900 report x\n", &script, &error)) << error;
    EXPECT_EQ(Recording_ScriptPrefix(script, 0).size(), 0u);
    const std::vector<SShellScriptEvent> prefix = Recording_ScriptPrefix(script, 600);
    ASSERT_EQ(prefix.size(), 2u);
    EXPECT_EQ(prefix.back().frame, 600);

    EXPECT_EQ(Recording_FrameWait(599, 600, 3.0), 0);
    EXPECT_EQ(Recording_FrameWait(600, 600, 1.0), 16667);
    EXPECT_EQ(Recording_FrameWait(600, 0, 3.0), 50000);
    EXPECT_EQ(Recording_FrameWait(600, 0, 0.5), 16667) << "never faster than the game";
}

}  // namespace
