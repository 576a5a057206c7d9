// The keyboard and mouse passes: which events run, for whom and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollisionSprites.h"
#include "EventRecorder.h"
#include "IO/IO_Events.h"
#include "IO/IO_Main.h"
#include "InputFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"

namespace {

class InputEvents : public InputTest {
protected:
    // (type, subtype) of every event run since the last call, in order.
    static std::vector<std::pair<int32_t, int32_t>> Taken() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const SEventCall& c : EventCalls()) out.emplace_back(c.type, c.subtype);
        // Clearing the shared record makes each call return only the events since the previous
        // call, so a bare Taken() discards whatever a Step recorded.
        EventCalls().clear();
        return out;
    }
    static int32_t Count(const std::vector<std::pair<int32_t, int32_t>>& calls, int32_t type, int32_t subtype) {
        int32_t n = 0;
        // A bool adds as 0 or 1, so n counts the calls that match both type and subtype exactly.
        for (const auto& c : calls) n += c.first == type && c.second == subtype;
        return n;
    }
    // Moves the pointer of device 0, the device every pointer test below reads.
    static void Pointer(int32_t x, int32_t y) { IO_SetDevicePosition(0, x, y); }

    // Holds the objects and instances each test makes; gtest builds a new fixture for every test,
    // so no instance outlives its test.
    CInstanceWorld world;
    CCollisionSprites sprites;
};

TEST_F(InputEvents, KeyboardEventsFollowTheKeyFlagsWithTheAnyAndNoKeyForms) {
    const int32_t object = world.AddObject("k");
    // Every subtype gets all three keyboard event types: 0 and 1 are the forms the frames below
    // show running with no key and with any key, 5 is a key below eight and 65 an ordinary key.
    for (int32_t subtype : {0, 1, 5, 65})
        for (int32_t type : {EVENT_KEYBOARD, EVENT_KEYPRESS, EVENT_KEYRELEASE}) AddOwnEvent(object, type, subtype);
    // Event lists are built after every event is added and before any instance exists, the order
    // each test here keeps.
    Object_BuildEventLists();
    world.Create(object);
    struct Frame {
        bool hold;  // key 65 held through this step
        std::vector<std::pair<int32_t, int32_t>> events;
    };
    // Traced: frame 0 holds nothing, so only the subtype-0 forms run; frame 1 holds 65 for the
    // first time, so 65 and the any-key 1 get keyboard and press, and release 0 runs because
    // nothing went up; frame 2 keeps 65 down, so press falls back to 0; frame 3 drops the hold, so
    // 65 and the any-key 1 get release. Key-specific events come before the any and none forms,
    // and subtype 5 never runs.
    const std::vector<Frame> frames = {
        {false, {{EVENT_KEYBOARD, 0}, {EVENT_KEYPRESS, 0}, {EVENT_KEYRELEASE, 0}}},
        {true, {{EVENT_KEYBOARD, 65}, {EVENT_KEYPRESS, 65}, {EVENT_KEYBOARD, 1}, {EVENT_KEYPRESS, 1}, {EVENT_KEYRELEASE, 0}}},
        {true, {{EVENT_KEYBOARD, 65}, {EVENT_KEYBOARD, 1}, {EVENT_KEYPRESS, 0}, {EVENT_KEYRELEASE, 0}}},
        {false, {{EVENT_KEYRELEASE, 65}, {EVENT_KEYBOARD, 0}, {EVENT_KEYPRESS, 0}, {EVENT_KEYRELEASE, 1}}},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        // The hold is given again before each step; the last frame skips it, and the expected
        // events there show key 65 going up.
        if (frames[f].hold) IO_HoldKey(65);
        Step();
        // Drops what the step itself recorded, so the comparison sees only the keyboard pass.
        Taken();
        HandleKeyboard();
        EXPECT_EQ(Taken(), frames[f].events) << "frame " << f;
    }
}

TEST_F(InputEvents, KeysBelowEightRaiseNothingOfTheirOwnButAReleaseOfKeyZeroCounts) {
    const int32_t object = world.AddObject("k");
    for (int32_t subtype : {0, 1, 5}) AddOwnEvent(object, EVENT_KEYRELEASE, subtype);
    AddOwnEvent(object, EVENT_KEYBOARD, 5);
    Object_BuildEventLists();
    world.Create(object);
    // Both keys are held for the first step only, so the second step lets them go up before the
    // pass runs.
    IO_HoldKey(5);
    IO_HoldKey(0);
    Step();
    Step();
    Taken();
    HandleKeyboard();
    const auto calls = Taken();
    EXPECT_EQ(Count(calls, EVENT_KEYBOARD, 5), 0);
    EXPECT_EQ(Count(calls, EVENT_KEYRELEASE, 5), 0);
    // Neither key raises an event of its own subtype, yet a release of key 0 still runs the
    // any-key release subtype 1.
    EXPECT_EQ(Count(calls, EVENT_KEYRELEASE, 1), 1) << "key 0 went up";
}

TEST_F(InputEvents, MouseBlocksRunInTheOrderTheArchiveFormatPicks) {
    const int32_t object = CollisionObject(kSprBox);
    for (int32_t subtype : {0, 3, 4, 12, 50, 53}) AddOwnEvent(object, EVENT_MOUSE, subtype);
    Object_BuildEventLists();
    world.Create(object, 100, 100);
    struct Case {
        bool newer;
        std::vector<std::pair<int32_t, int32_t>> events;
    };
    // The same five events in two orders: older archives run 0 and 50 first, newer ones run them
    // last, after 4, 12 and 53.
    const Case cases[] = {
        {false, {{6, 0}, {6, 50}, {6, 4}, {6, 12}, {6, 53}}},
        {true, {{6, 4}, {6, 12}, {6, 53}, {6, 0}, {6, 50}}},
    };
    for (const Case& c : cases) {
        g_ArchiveGeneration2 = c.newer;
        // A step with no button down first, so the next step sees a fresh press of bit 0.
        IO_SetRawButtons(0, 0);
        Step();
        Pointer(100, 100);
        IO_SetRawButtons(0, 1);
        // A 400000-microsecond step keeps this press as far from the one before it as the slow
        // case of ASecondQuickTouchReadsAsTheRightButton, where the press stays the left button.
        Step(400000);
        Taken();
        HandleMouse();
        EXPECT_EQ(Taken(), c.events) << (c.newer ? "newer format" : "older format");
    }
}

TEST_F(InputEvents, PointerEventsNeedThePointerGlobalOnesDoNot) {
    const int32_t object = CollisionObject(kSprBox);
    for (int32_t subtype : {1, 3, 5, 8, 13, 51, 57}) AddOwnEvent(object, EVENT_MOUSE, subtype);
    Object_BuildEventLists();
    world.Create(object, 100, 100);
    // The expectation below relies on (300, 300) lying outside the box of the instance at (100,
    // 100).
    Pointer(300, 300);
    IO_SetRawButtons(0, 2);
    Step();
    Taken();
    HandleMouse();
    auto calls = Taken();
    EXPECT_EQ(Count(calls, 6, 1) + Count(calls, 6, 5) + Count(calls, 6, 3), 0) << "away from the pointer";
    EXPECT_EQ(Count(calls, 6, 51), 1);
    // Word 3 then word 0 puts two buttons down and lifts both within one step; the expectation
    // below says that runs subtype 13 once for each button.
    IO_SetRawButtons(0, 3);
    Step();
    IO_SetRawButtons(0, 0);
    Step();
    Taken();
    HandleMouse();
    calls = Taken();
    EXPECT_EQ(Count(calls, 6, 13), 2) << "left and right released in one frame: the global release runs twice";
    EXPECT_EQ(Count(calls, 6, 57), 1);
}

TEST_F(InputEvents, EnterAndLeaveFollowThePointerAcrossAnInstance) {
    const int32_t object = CollisionObject(kSprBox);
    AddOwnEvent(object, EVENT_MOUSE, 10);
    AddOwnEvent(object, EVENT_MOUSE, 11);
    Object_BuildEventLists();
    // Two instances of one object: the path below passes only over the one at (100, 100), and the
    // other checks that enter and leave are decided per instance.
    CInstance* under = world.Create(object, 100, 100);
    CInstance* away = world.Create(object, 400, 400);
    const std::pair<int32_t, int32_t> path[] = {{100, 100}, {101, 100}, {300, 300}, {300, 301}, {100, 100}};
    // Per position, for the instance under the path: entering runs 10 once, moving inside runs
    // nothing, leaving runs 11 once, moving outside runs nothing, and coming back runs 10 again.
    const std::vector<std::vector<int32_t>> expected = {{10}, {}, {11}, {}, {10}};
    for (size_t k = 0; k < std::size(path); ++k) {
        Pointer(path[k].first, path[k].second);
        Step();
        EventCalls().clear();
        HandleMouse();
        std::vector<int32_t> forUnder;
        for (const SEventCall& c : EventCalls()) {
            EXPECT_NE(c.self, away) << "the instance the pointer never reaches";
            if (c.self == under) forUnder.push_back(c.subtype);
        }
        EXPECT_EQ(forUnder, expected[k]) << "position " << k;
    }
}

// File statics, because the event routine is a plain function that cannot reach the fixture.
CInstanceWorld* s_world = nullptr;
int32_t s_spawnObject = -1;
CInstance* s_spawned = nullptr;

void SpawnUnderPointer(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    // Creates at most one instance, under the pointer, however often the routine runs.
    if (!s_spawned) s_spawned = s_world->Create(s_spawnObject, 100, 100);
}

TEST_F(InputEvents, AnInstanceMadeDuringThePassWaitsForTheNextFrame) {
    const int32_t object = CollisionObject(kSprBox);
    EventRecorder_SetRoutine(1, SpawnUnderPointer);
    // The last argument ties this event to routine slot 1, set just above.
    AddOwnEvent(object, EVENT_MOUSE, 3, 1);
    Object_BuildEventLists();
    // Set before the first instance exists, because its event reads them; s_spawned is reset
    // because statics outlive a single test.
    s_world = &world;
    s_spawnObject = object;
    s_spawned = nullptr;
    world.Create(object, 100, 100);
    Pointer(100, 100);
    Step();
    HandleMouse();
    ASSERT_NE(s_spawned, nullptr);
    int32_t runsOfNew = 0;
    for (const SEventCall& c : EventCalls()) runsOfNew += c.self == s_spawned;
    // The instance made during the first pass gets no event in that same pass.
    EXPECT_EQ(runsOfNew, 0);
    EventCalls().clear();
    Step();
    HandleMouse();
    runsOfNew = 0;
    for (const SEventCall& c : EventCalls()) runsOfNew += c.self == s_spawned;
    // One frame later it sits under the pointer like the first and runs its event once.
    EXPECT_EQ(runsOfNew, 1);
}

TEST_F(InputEvents, TheWheelOfDeviceZeroRaisesItsGlobalEvents) {
    const int32_t object = world.AddObject("w");
    AddOwnEvent(object, EVENT_MOUSE, 60);
    AddOwnEvent(object, EVENT_MOUSE, 61);
    Object_BuildEventLists();
    world.Create(object);
    // Device 0 rolls one way and device 1 the other; the expectations show only device 0's roll
    // raising an event.
    IO_QueueWheel(0, false);
    IO_QueueWheel(1, true);
    Step();
    Taken();
    HandleMouse();
    const auto calls = Taken();
    EXPECT_EQ(Count(calls, 6, 61), 1);
    EXPECT_EQ(Count(calls, 6, 60), 0) << "only device 0 counts";
}

}  // namespace
