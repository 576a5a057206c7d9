// Gestures from fingers fed as the shell feeds them, one frame at a time on a
// clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "CollisionSprites.h"
#include "EventRecorder.h"
#include "Function/Function_Interaction.h"
#include "IO/IO_Events.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "InputFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Support/Support_DsMap.h"

namespace {

// One gesture event as delivered: the receiving instance, the subtype with any global offset
// removed, and every string-keyed entry of the event's data map read as a real.
struct SSeen {
    CInstance* self;
    int32_t subtype;
    std::map<std::string, double> map;
};
// Shared by Capture and the fixture; SetUp and some tests clear it, and Frame reads only the
// entries added after it starts.
std::vector<SSeen> s_seen;

// Registered as recorder routine 1. It takes the subtype of the call just recorded and folds
// global subtypes (64 and up) down by 64, so a global double tap (65) and an instance double tap
// both read 1.
void Capture(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    const int32_t subtype = EventCalls().back().subtype;
    SSeen seen{self, subtype >= 64 ? subtype - 64 : subtype, {}};
    // With no event map present, the record keeps an empty map; entries whose key is not a string
    // are skipped.
    if (CDsMap* map = DsMap_Get(IO_EventData)) {
        for (const SValue* key = map->FindFirst(); key; key = map->FindNext(*key)) {
            const SDsMapEntry* entry = map->Find(*key);
            if (key->Kind() == VALUE_STRING && entry) seen.map[key->pString->text] = entry->value.ToReal();
        }
    }
    s_seen.push_back(seen);
}

class Gestures : public InputTest {
protected:
    // Gestures only run with the generation-2 flag set (see the older-format test). The watcher's
    // global events are added before the event lists are rebuilt and before the watcher is
    // created.
    void SetUp() override {
        InputTest::SetUp();
        g_ArchiveGeneration2 = true;
        IO_SetDoubleClick(false);  // a quick second touch would read as the right button
        s_seen.clear();
        EventRecorder_SetRoutine(1, Capture);
        // Every global gesture event, so each is seen once whatever lies under the finger.
        watcher = world.AddObject("watcher");
        // Subtypes 64 through 76: the global form of all thirteen gesture subtypes 0 to 12.
        for (int32_t s = 0; s <= 12; ++s) AddOwnEvent(watcher, EVENT_GESTURE, s + 64, 1);
        Object_BuildEventLists();
        world.Create(watcher);
    }
    // One frame: the step, then the gestures of the mouse pass.
    std::vector<int32_t> Frame(int64_t microseconds = 16667) {
        // The size taken before stepping marks where this frame's events begin; the default 16667
        // microseconds is one sixtieth of a second.
        const size_t before = s_seen.size();
        Step(microseconds);
        HandleMouse();
        std::vector<int32_t> subtypes;
        for (size_t k = before; k < s_seen.size(); ++k) subtypes.push_back(s_seen[k].subtype);
        return subtypes;
    }
    // Reads the newest event; callers use it only after a frame has produced one.
    const SSeen& Last() const { return s_seen.back(); }

    CInstanceWorld world;
    int32_t watcher = -1;
};

using Events = std::vector<int32_t>;
// The subtypes as Capture leaves them, with the 64 offset already removed.
constexpr int32_t kTap = 0, kDoubleTap = 1, kDragStart = 2, kDragging = 3, kDragEnd = 4, kFlick = 5;
constexpr int32_t kPinchStart = 6, kPinchOut = 8, kPinchEnd = 9, kRotateStart = 10, kRotating = 11, kRotateEnd = 12;

TEST_F(Gestures, TapsAndDoubleTapsInBothTapCountModes) {
    struct Case {
        const char* what;
        bool tapCount;
        int touches;                  // quick touches close together
        std::vector<Events> frames;  // events per frame: down, up, (down, up), then four idle frames
    };
    // Counting taps reports a tap on each lift frame and pairs the second tap with a double tap.
    // Waiting for a second touch holds a single tap until the last of four 30 ms idle frames, and
    // two touches yield only the double tap.
    const Case cases[] = {
        {"one tap, counted", true, 1, {{}, {kTap}, {}, {}, {}, {}}},
        {"two taps, counted", true, 2, {{}, {kTap}, {}, {kTap, kDoubleTap}, {}, {}, {}, {}}},
        {"one tap, waiting for a second", false, 1, {{}, {}, {}, {}, {}, {kTap}}},
        {"two taps, waiting", false, 2, {{}, {}, {}, {kDoubleTap}, {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Input is shut down and restarted per case so no tap from the previous case counts toward
        // this one. The double-click setting is applied again, and tapCount is set only after the
        // restart because shutdown restores the default settings.
        IO_Quit();
        IO_Init();
        IO_SetDoubleClick(false);
        Gesture_FreeAll();
        g_GestureSettings.tapCount = c.tapCount;
        std::vector<Events> frames;
        // Each touch adds a down frame and an up frame at the same spot, so two touches give four
        // frames before the idle ones.
        for (int t = 0; t < c.touches; ++t) {
            Touch(0, 50, 60);
            frames.push_back(Frame());
            Lift(0);
            frames.push_back(Frame());
        }
        for (int idle = 0; idle < 4; ++idle) frames.push_back(Frame(30000));
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(Gestures, TapCountsAndTheTapMapsRawDifferenceIsItsPosition) {
    for (int t = 0; t < 2; ++t) {
        Touch(0, 50, 60);
        Frame();
        Lift(0);
        Frame();
    }
    std::vector<double> counts;
    // map.at fails if a tap lacks tapcount. Any other event carrying the key would join the list,
    // so {1, 2} also shows the double tap carries none.
    for (const SSeen& s : s_seen)
        if (s.subtype == kTap || s.map.count("tapcount")) counts.push_back(s.map.at("tapcount"));
    EXPECT_EQ(counts, (std::vector<double>{1, 2}));
    const SSeen& tap = s_seen.front();
    EXPECT_EQ(tap.map.size(), 21u) << "twenty keys and the count";
    EXPECT_EQ(tap.map.at("rawposX"), 50);
    // The raw difference is the position minus (0, 0): 50 - 0 = 50, and 60 - 0 = 60 below.
    EXPECT_EQ(tap.map.at("rawdiffX"), 50) << "a tap's previous position is (0, 0)";
    EXPECT_EQ(tap.map.at("rawdiffY"), 60);
}

TEST_F(Gestures, AHeldTouchBecomesADragAndAFastReleaseAFlick) {
    struct Case {
        int32_t stepPixels;
        double isFlick;
        Events last;
    };
    // Three moves of 10 pixels are fast enough for a flick on release; moves of 1 pixel end the
    // drag without one.
    const Case cases[] = {{10, 1, {kDragEnd, kFlick}}, {1, 0, {kDragEnd}}};
    for (const Case& c : cases) {
        // Each case starts with no tracked gestures and no recorded events, so the first case's
        // lift does not leak into the second.
        Gesture_FreeAll();
        s_seen.clear();
        EventCalls().clear();
        int32_t x = 100;
        Touch(0, x, 100);
        Events all;
        // Twelve frames of 16667 microseconds make 200 ms. The finger has not moved, so the drag
        // starts with a zero difference at its start position.
        for (int f = 0; f < 12; ++f) {  // 0.2 s still: past the drag time
            const Events e = Frame();
            all.insert(all.end(), e.begin(), e.end());
        }
        EXPECT_EQ(all, Events{kDragStart}) << c.stepPixels;
        EXPECT_EQ(Last().map.at("diffX"), 0);
        EXPECT_EQ(Last().map.at("rawstartposX"), 100);
        for (int f = 0; f < 3; ++f) {
            x += c.stepPixels;
            IO_SetDevicePosition(0, x, 100);
            EXPECT_EQ(Frame(), Events{kDragging}) << c.stepPixels;
            // The raw difference is the movement since the previous frame, not since the start.
            EXPECT_EQ(Last().map.at("rawdiffX"), c.stepPixels);
        }
        Lift(0);
        EXPECT_EQ(Frame(), c.last) << c.stepPixels;
        // Checks the isflick value of each drag end seen in this case.
        for (const SSeen& s : s_seen) {
            if (s.subtype == kDragEnd) {
                EXPECT_EQ(s.map.at("isflick"), c.isFlick) << c.stepPixels;
            }
        }
    }
}

// The fingers start at x 110 and 210. Each frame widens the gap by 20 pixels, from 100 to 220,
// while the midpoint stays at 160.
TEST_F(Gestures, TwoFingersMovingApartPinchOutUntilOneLifts) {
    int32_t spread = 50;
    Touch(0, 160 - spread, 300);
    Touch(1, 160 + spread, 300);
    Frame();
    Events all;
    for (int f = 0; f < 6; ++f) {
        spread += 10;
        IO_SetDevicePosition(0, 160 - spread, 300);
        IO_SetDevicePosition(1, 160 + spread, 300);
        for (int32_t s : Frame())
            if (s >= kPinchStart && s <= kPinchEnd) all.push_back(s);
    }
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front(), kPinchStart);
    // While both fingers stay down and keep separating, everything after the start must be
    // pinch-out; no pinch-in or pinch-end may appear.
    for (size_t k = 1; k < all.size(); ++k) EXPECT_EQ(all[k], kPinchOut);
    const SSeen* out = nullptr;
    // Keeps the last pinch-out, the one seen after the most growth.
    for (const SSeen& s : s_seen)
        if (s.subtype == kPinchOut) out = &s;
    ASSERT_NE(out, nullptr);
    EXPECT_GT(out->map.at("relativescale"), 1.0);
    EXPECT_EQ(out->map.size(), 23u);
    EXPECT_EQ(out->map.at("rawmidpointX"), 160);
    const double absolute = out->map.at("absolutescale");
    // The spread grew over several frames, so the scale measured against the start is expected to
    // exceed the last frame's step.
    EXPECT_GT(absolute, out->map.at("relativescale"));
    // Lifting either finger must end the pinch in that same frame.
    Lift(1);
    Events end = Frame();
    EXPECT_NE(std::find(end.begin(), end.end(), kPinchEnd), end.end());
}

TEST_F(Gestures, TwoFingersTurningRotateAndATurnAcrossZeroIsSmall) {
    // Finger 1 circles finger 0 at 100 pixels, 2 degrees a frame, from -20
    // degrees through the direction of angle 0 (straight down).
    Touch(0, 160, 200);
    double degrees = -20;
    // Uses sin for x and cos for y, so 0 degrees puts finger 1 straight below finger 0 at (160,
    // 300). At -20 degrees that is x = round(160 - 34.2) = 126 and y = round(200 + 94.0) = 294.
    auto place = [&] {
        const double r = degrees * 3.14159265358979 / 180;
        IO_SetDevicePosition(1, int32_t(std::lround(160 + 100 * std::sin(r))), int32_t(std::lround(200 + 100 * std::cos(r))));
        // Finger 1 is never touched through Touch, so its button is set held after each placement.
        IO_SetRawButtons(1, 1);
    };
    place();
    Frame();
    Events all;
    // Twenty steps of 2 degrees carry finger 1 from -20 to +20, crossing 0 halfway.
    for (int f = 0; f < 20; ++f) {
        degrees += 2;
        place();
        for (int32_t s : Frame())
            if (s >= kRotateStart) all.push_back(s);
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), kRotateStart);
    double total = 0;
    for (const SSeen& s : s_seen) {
        if (s.subtype != kRotating) continue;
        // A wrap-around misread at the 0-degree crossing would show as a step near a whole turn;
        // each real step is 2 degrees.
        EXPECT_LT(std::fabs(s.map.at("relativeangle")), 5) << "no jump of a whole turn";
        total = s.map.at("absoluteangle");
    }
    EXPECT_GT(std::fabs(total), 10);
    Lift(0);
    Events end = Frame();
    EXPECT_NE(std::find(end.begin(), end.end(), kRotateEnd), end.end());
    // The rotate end must report the same total angle as the last rotating event, within 0.01.
    EXPECT_NEAR(std::fabs(Last().map.at("absoluteangle")), std::fabs(total), 0.01);
}

// The object's own tap event is instance-level subtype 0. Of the two instances, only the one under
// (50, 60) may receive it, and the watcher's events are excluded by comparing self.
TEST_F(Gestures, InstanceEventsGoToTheInstancesUnderTheFinger) {
    CCollisionSprites sprites;
    const int32_t object = CollisionObject(kSprBox);
    AddOwnEvent(object, EVENT_GESTURE, kTap, 1);
    Object_BuildEventLists();
    CInstance* under = world.Create(object, 50, 60);
    CInstance* away = world.Create(object, 200, 200);
    Touch(0, 50, 60);
    Frame();
    Lift(0);
    Frame();
    int32_t forUnder = 0, forAway = 0;
    for (const SSeen& s : s_seen) {
        forUnder += s.self == under;
        forAway += s.self == away;
    }
    EXPECT_EQ(forUnder, 1);
    EXPECT_EQ(forAway, 0);
}

// With the generation flag cleared, nothing arrives even after half a second of 50 ms idle frames,
// which is past any tap wait.
TEST_F(Gestures, NothingRunsForArchivesOfTheOlderFormat) {
    g_ArchiveGeneration2 = false;
    Touch(0, 50, 60);
    Frame();
    Lift(0);
    for (int f = 0; f < 10; ++f) Frame(50000);
    EXPECT_TRUE(s_seen.empty());
}

TEST_F(Gestures, SettingsBuiltinsTakeSecondsInchesAndDegrees) {
    // The builtins must be registered before they can be called by name.
    Gesture_RegisterFunctions();
    struct Case {
        const char* set;
        const char* get;
        double value;
    };
    const Case cases[] = {
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.25},
        {"gesture_drag_time", "gesture_get_drag_time", 0.5},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.125},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.25},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.5},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.75},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 10},
        {"gesture_tap_count", "gesture_get_tap_count", 0},
    };
    for (const Case& c : cases) {
        CallBuiltinNamed(c.set, {SValue::Real(c.value)});
        // Each getter must return exactly what its setter was given.
        EXPECT_DOUBLE_EQ(CallReal(c.get), c.value) << c.set;
    }
}

}  // namespace

// The settings a game changed and the touches it left do not reach the next run.
TEST_F(Gestures, InputShutdownPutsTheSettingsAndTouchesBack) {
    // The changed settings must be back at their defaults after shutdown. After a restart, a
    // single tap must arrive at once with count 1, which shows tap counting is on again and no
    // earlier tap is remembered.
    g_GestureSettings.tapCount = false;
    g_GestureSettings.dragTime = 1;
    g_GestureSettings.doubleTapDistance = 9;
    Touch(0, 50, 60);
    Frame();
    Lift(0);
    Frame();
    IO_Quit();
    const SGestureSettings fresh;
    EXPECT_TRUE(g_GestureSettings.tapCount);
    EXPECT_EQ(g_GestureSettings.dragTime, fresh.dragTime);
    EXPECT_EQ(g_GestureSettings.doubleTapDistance, fresh.doubleTapDistance);
    IO_Init();
    IO_SetDoubleClick(false);
    s_seen.clear();
    Touch(0, 50, 60);
    Frame();
    Lift(0);
    Frame();
    std::vector<double> counts;
    for (const SSeen& s : s_seen)
        if (s.subtype == kTap) counts.push_back(s.map.at("tapcount"));
    EXPECT_EQ(counts, (std::vector<double>{1})) << "a first tap, at once";
}
