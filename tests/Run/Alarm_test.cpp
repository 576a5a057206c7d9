// Alarms, timelines, and the room and view boundary events of the step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Alarm.h"
#include "Run/Run_Lists.h"
#include "Run/Run_State.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

class StepPhases : public testing::Test {
protected:
    void SetUp() override {
        // Install the recorder before any event is added or run, so every routine call from now on
        // lands in EventCalls(); TearDown removes it so other suites start without recorded calls.
        EventRecorder_Install();
        object = world.AddObject("o");
    }
    void TearDown() override { EventRecorder_Remove(); }

    // Events of the given type and subtype recorded so far, then forgotten.
    int32_t Take(int32_t type, int32_t subtype) {
        int32_t n = 0;
        for (const SEventCall& c : EventCalls())
            if (c.type == type && c.subtype == subtype) ++n;
        // Every recorded call is cleared, including those that did not match, so each Take counts
        // only what happened since the previous Take.
        EventCalls().clear();
        return n;
    }

    CInstanceWorld world;
    // Stays -1 until SetUp adds the object; every test in the derived fixtures builds its
    // instances from this one object.
    int32_t object = -1;
};

// ---- alarms --------------------------------------------------------------------------

using Alarms = StepPhases;

TEST_F(Alarms, AnAlarmSetToKFiresKStepsLaterAndZeroNeverFires) {
    struct Case {
        int32_t set;
        std::vector<int32_t> firingSteps;  // 1-based, within 6 steps
        int32_t after;                     // the alarm after the 6 steps
    };
    // Worked through: each HandleAlarm counts an alarm down by one and fires it on the step it
    // reaches 0. Set to 3, it reads 2, 1 and 0, fires at step 3, then drops to -1. Set to 6, it
    // fires at step 6 and still reads 0 when the loop ends. A starting 0 never fires and drops to
    // -1, and -1 stays at -1.
    const Case cases[] = {{0, {}, -1}, {1, {1}, -1}, {3, {3}, -1}, {6, {6}, 0}, {-1, {}, -1}};
    // Alarm 4 is used rather than alarm 0, so the index given to AddOwnEvent and the slot written
    // on the instance must line up.
    AddOwnEvent(object, EVENT_ALARM, 4);
    Object_BuildEventLists();
    for (const Case& c : cases) {
        CInstance* instance = world.Create(object);
        // Each case gets its own instance, destroyed at the end of its iteration, and only calls
        // whose self is this instance are counted, so earlier cases cannot add firings.
        instance->alarm[4] = c.set;
        std::vector<int32_t> fired;
        for (int32_t step = 1; step <= 6; ++step) {
            HandleAlarm();
            for (const SEventCall& call : EventCalls())
                if (call.self == instance) fired.push_back(step);
            EventCalls().clear();
        }
        EXPECT_EQ(fired, c.firingSteps) << "alarm set to " << c.set;
        EXPECT_EQ(instance->alarm[4], c.after) << "alarm set to " << c.set;
        CInstanceWorld::Destroy(instance);
    }
}

// Body of routine 1: it records the call like the plain recorder does, then sets alarm 0 again to
// 3 from inside its own alarm event.
void RearmAlarm0(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    self->alarm[0] = 3;
}

TEST_F(Alarms, AnAlarmThatSetsItselfAgainFiresEveryThirdStep) {
    EventRecorder_SetRoutine(1, RearmAlarm0);
    // The fourth argument binds the event to recorder routine 1, the RearmAlarm0 registered just
    // above.
    AddOwnEvent(object, EVENT_ALARM, 0, 1);
    Object_BuildEventLists();
    CInstance* instance = world.Create(object);
    instance->alarm[0] = 1;
    std::vector<int32_t> fired;
    for (int32_t step = 1; step <= 8; ++step) {
        HandleAlarm();
        if (Take(EVENT_ALARM, 0)) fired.push_back(step);
    }
    // Firing at 1, 4 and 7 shows that a value set inside the event is not counted down again in
    // that same step. The 3 from step 1 reads 2, 1 and 0 at steps 2 to 4. If it were counted down
    // in step 1, the next firing would come at step 3.
    EXPECT_EQ(fired, (std::vector<int32_t>{1, 4, 7}));
}

TEST_F(Alarms, DestroyedDeactivatedAndNewInstancesAreLeftAlone) {
    AddOwnEvent(object, EVENT_ALARM, 0);
    Object_BuildEventLists();
    CInstance* destroyed = world.Create(object);
    CInstance* deactivated = world.Create(object);
    destroyed->alarm[0] = 1;
    deactivated->alarm[0] = 1;
    CInstanceWorld::Destroy(destroyed);
    CInstanceWorld::Deactivate(deactivated);
    // The pass counter is moved on first, so that fresh's serial below lies beyond the pass
    // HandleAlarm is about to run.
    ++Run_PassCounter;
    CInstance* fresh = world.Create(object);  // made "during" the coming pass
    // A creationSerial greater than Run_PassCounter is what marks an instance as made during the
    // pass. Such an instance is skipped, and its alarm is neither fired nor counted down.
    fresh->creationSerial = Run_PassCounter + 1;
    fresh->alarm[0] = 1;

    HandleAlarm();

    EXPECT_EQ(Take(EVENT_ALARM, 0), 0);
    // Skipped instances keep their alarm exactly as set. The destroyed and deactivated ones are
    // not counted down either, so their alarm does not run out unseen.
    EXPECT_EQ(destroyed->alarm[0], 1);
    EXPECT_EQ(deactivated->alarm[0], 1);
    EXPECT_EQ(fresh->alarm[0], 1);
}

// ---- timelines -------------------------------------------------------------------------

struct SMomentRun {
    CInstance* self;
    int32_t object, type, time;
};
// Each moment script call appends one entry here; Steps clears it before every step, so each
// step's list holds only its own moments.
std::vector<SMomentRun> s_moments;
// Optional action a moment runs after it records itself. It is used to move the position or delete
// the timeline in the middle of the walk, and it is reset in SetUp and TearDown so one test's
// lambda never reaches the next.
std::function<void(CInstance*)> s_momentHook;

// Script body of every moment. It snapshots Run_CurrentEvent while the moment runs. In that event,
// objectIndex carries the timeline index and subtype the moment's time, as the first timeline test
// checks. It then runs the hook and hands back the result slot untouched.
SValue& MomentScript(CInstance* self, CInstance*, SValue& result, int, SValue**) {
    const SCurrentEvent& e = Run_CurrentEvent;
    s_moments.push_back(SMomentRun{self, e.objectIndex, e.type, e.subtype});
    if (s_momentHook) s_momentHook(self);
    return result;
}

class Timelines : public StepPhases {
protected:
    void SetUp() override {
        StepPhases::SetUp();
        // Routine 1 has a different signature from TestEventRoutine, so it is bound to the
        // script-shaped MomentScript by casting through a plain function-pointer type.
        EventRecorder_SetRoutine(1, reinterpret_cast<TestEventRoutine>(reinterpret_cast<void (*)()>(&MomentScript)));
        ASSERT_TRUE(Script_Resize(1));
        Script_Set(0, "scrMoment", 1);
        // One script, index 0, named scrMoment and run by routine 1. Every moment added through
        // Moments refers to this index 0.
        ASSERT_TRUE(Script_Prepare());
        TimeLine_Init();
        TimeLine_Add();  // index 0 stays unused, so the index is seen in the event state
        timeline = TimeLine_Add();
        s_moments.clear();
        s_momentHook = nullptr;
        // The instance is created last, after the timelines exist, so Start can point it at a
        // valid timeline index.
        instance = world.Create(object);
    }
    void TearDown() override {
        s_momentHook = nullptr;
        TimeLine_Free();
        Script_FreeAll();
        StepPhases::TearDown();
    }
    void Moments(std::initializer_list<int32_t> times) {
        for (int32_t t : times) TimeLine_Get(timeline)->AddScriptMoment(t, 0);
    }
    // Writes the timeline state directly, so each test sets position and speed exactly. LOOP is
    // only ever set, never cleared, which is enough because every test gets a fresh instance.
    void Start(float position, float speed, bool loop) {
        SPathAndTimeline* s = instance->PathAndTimeline();
        s->timelineIndex = timeline;
        s->timelinePosition = position;
        s->timelineSpeed = speed;
        instance->flags |= INSTANCE_TIMELINE_RUNNING;
        if (loop) instance->flags |= INSTANCE_TIMELINE_LOOP;
    }
    // Runs steps; answers the moment times run at each.
    std::vector<std::vector<int32_t>> Steps(int32_t n) {
        std::vector<std::vector<int32_t>> out;
        for (int32_t i = 0; i < n; ++i) {
            s_moments.clear();
            // One call per step. The moment times gathered for that call become one inner vector,
            // so an empty vector is a step that ran no moment.
            Timeline_StepAll();
            std::vector<int32_t> times;
            for (const SMomentRun& m : s_moments) times.push_back(m.time);
            out.push_back(times);
        }
        return out;
    }

    int32_t timeline = -1;
    CInstance* instance = nullptr;
};

using Times = std::vector<std::vector<int32_t>>;

TEST_F(Timelines, MomentsRunWhenThePositionPassesThemAndLoopingReturnsToZero) {
    Moments({0, 5});
    Start(0.0f, 1.0f, true);
    // Step 1 runs the moment at 0 and moves to 1. Steps 2 to 5 cross no moment. Step 6 runs 5 and
    // goes past the last moment, so looping takes the position back to 0. Step 7 runs 0 again and
    // leaves the position at 1.
    EXPECT_EQ(Steps(7), (Times{{0}, {}, {}, {}, {}, {5}, {0}}));
    EXPECT_FLOAT_EQ(instance->pPathAndTimeline->timelinePosition, 1.0f);

    s_moments.clear();
    Timeline_StepAll();  // position 1 -> 2: no moment; the event state is the timeline's
    // Put by hand onto the moment at 5, so the next step runs exactly that moment and its event
    // state can be inspected.
    instance->pPathAndTimeline->timelinePosition = 5.0f;
    Timeline_StepAll();
    ASSERT_EQ(s_moments.size(), 1u);
    EXPECT_EQ(s_moments[0].self, instance);
    EXPECT_EQ(s_moments[0].object, timeline);
    EXPECT_EQ(s_moments[0].type, EVENT_TIMELINE);
    EXPECT_EQ(s_moments[0].time, 5);
    // Once the step is over, the current event type reads 0 again, so the timeline's event state
    // does not last beyond the walk.
    EXPECT_EQ(Run_CurrentEvent.type, 0);
}

TEST_F(Timelines, WithoutLoopTheTimelineRunsOnceAndStaysPastTheEnd) {
    Moments({0, 2});
    Start(0.0f, 1.0f, false);
    // Without looping, the moment at 0 runs in step 1 and the one at 2 in step 3. Afterwards the
    // position keeps growing by the speed, reaching 6 after six steps.
    EXPECT_EQ(Steps(6), (Times{{0}, {}, {2}, {}, {}, {}}));
    EXPECT_FLOAT_EQ(instance->pPathAndTimeline->timelinePosition, 6.0f);
}

TEST_F(Timelines, ASpeedAboveOneRunsEveryMomentItPasses) {
    Moments({0, 1, 2, 3, 4});
    Start(0.0f, 2.5f, false);
    // Step 1 covers positions 0 up to 2.5 and runs 0, 1 and 2. Step 2 covers 2.5 up to 5 and runs
    // 3 and 4, so no moment is skipped or repeated.
    EXPECT_EQ(Steps(2), (Times{{0, 1, 2}, {3, 4}}));
}

TEST_F(Timelines, AMomentThatSetsThePositionKeepsIt) {
    Moments({0, 10});
    Start(0.0f, 1.0f, false);
    s_momentHook = [](CInstance* self) { self->pPathAndTimeline->timelinePosition = 10.0f; };
    Steps(1);
    // The hook's 10 survives the step: the speed is not added on top of a position that a moment
    // set.
    EXPECT_FLOAT_EQ(instance->pPathAndTimeline->timelinePosition, 10.0f);
    s_momentHook = nullptr;
    // The next step starts exactly at 10, so the moment there runs once.
    EXPECT_EQ(Steps(1), (Times{{10}}));
}

TEST_F(Timelines, AtSpeedZeroAPositionMovedByHandRunsTheSkippedMoments) {
    Moments({1, 2, 3, 7});
    Start(0.0f, 0.0f, false);
    EXPECT_EQ(Steps(1), (Times{{}}));
    instance->pPathAndTimeline->timelinePosition = 4.0f;
    // Moving the position by hand from 0 to 4 at speed 0 runs the moments 1, 2 and 3 that were
    // passed, but not 7. In the following step the position stays at 4, so nothing runs.
    EXPECT_EQ(Steps(2), (Times{{1, 2, 3}, {}}));
}

TEST_F(Timelines, RunningBackwardsVisitsEveryMomentOnce) {
    Moments({0, 9, 10});
    Start(10.0f, -1.0f, true);
    // 10, 9, then 8 ... 1 pass nothing, 0 runs, and below 0 the position
    // wraps to the last moment's time.
    Times expected(12);
    expected[0] = {10};
    expected[1] = {9};
    expected[10] = {0};
    // Each index is a step: 0 and 1 run 10 and 9, 2 to 9 run nothing, 10 runs 0, and 11 runs 10
    // after the wrap.
    expected[11] = {10};
    EXPECT_EQ(Steps(12), expected);
}

TEST_F(Timelines, StoppedOrMissingTimelinesRunNothing) {
    Moments({0});
    Start(0.0f, 1.0f, false);
    // With the running flag cleared, the timeline is left alone even though its index, position
    // and speed are still valid.
    instance->flags &= ~INSTANCE_TIMELINE_RUNNING;
    EXPECT_EQ(Steps(1), (Times{{}}));
    instance->flags |= INSTANCE_TIMELINE_RUNNING;
    instance->pPathAndTimeline->timelineIndex = 7;  // no such timeline
    EXPECT_EQ(Steps(1), (Times{{}}));
    // A moment that deletes its own timeline ends the walk safely.
    instance->pPathAndTimeline->timelineIndex = timeline;
    // A second moment, at 1, is added, so the walk has something after moment 0 to reach if it
    // carried on after the deletion.
    TimeLine_Get(timeline)->AddScriptMoment(1, 0);
    const int32_t index = timeline;
    // The hook is a global std::function and cannot see the fixture, so it captures a copy of the
    // timeline index.
    s_momentHook = [index](CInstance*) { TimeLine_Delete(index); };
    EXPECT_EQ(Steps(1), (Times{{0}}));
}

// ---- room and view boundaries ------------------------------------------------------

class Boundaries : public StepPhases {
protected:
    void SetUp() override {
        StepPhases::SetUp();
        Sprite_Init();
        // 100 pixels of one value make a 10 x 10 sprite, so the box of an instance at (x, y) spans
        // x ... x + 9, as the case tables below assume.
        const std::vector<uint32_t> pixels(100, 0xFFFFFFFFu);
        sprite = Sprite_AddFromPixels(pixels.data(), 10, 10, 1, false, false, 0, 0);
        ASSERT_GE(sprite, 0);
        room = new CRoom;
        room->m_width = 100;
        room->m_height = 80;
        Room_Current = room;
        // View switches Run_NewFormat off, so the value found here is restored in TearDown and
        // other suites see it unchanged.
        savedFormat = Run_NewFormat;
    }
    void TearDown() override {
        Run_NewFormat = savedFormat;
        // Room_Current is cleared before the room is deleted, so the global never points at freed
        // memory.
        Room_Current = nullptr;
        delete room;
        Sprite_Free();
        StepPhases::TearDown();
    }
    CInstance* Boxed(float x, float y) {
        CInstance* i = world.Create(object, x, y);
        i->SetSpriteIndex(sprite);
        // Marked dirty so the bounding box is computed from the sprite just set, and not left over
        // from the create without a sprite.
        i->flags |= INSTANCE_BBOX_DIRTY;
        return i;
    }
    void View(int32_t n, float x, float y, float w, float h, float angle) {
        // The view fields set here are read through the older room format, which is chosen by
        // clearing Run_NewFormat.
        Run_NewFormat = false;
        room->m_enableViews = true;
        SRoomView* v = room->m_pViews[n];
        v->visible = true;
        v->xview = x, v->yview = y, v->wview = w, v->hview = h, v->angle = angle;
    }

    CRoom* room = nullptr;
    int32_t sprite = -1;
    bool savedFormat = true;
};

TEST_F(Boundaries, OutsideRoomFiresOnceOnLeavingAndAgainOnlyAfterComingBack) {
    AddOwnEvent(object, EVENT_OTHER, 0);
    Object_BuildEventLists();
    CInstance* point = world.Create(object, 50.0f, 40.0f);
    const float xs[] = {50.0f, 150.0f, 160.0f, 100.0f, -1.0f, -2.0f};
    // By position: 50 is inside. 150 leaves the room and fires. 160 stays outside and does not
    // fire again. 100 is on the room's inclusive right edge, so it counts as back inside. -1
    // leaves again and fires. -2 stays outside.
    const int32_t expected[] = {0, 1, 0, 0, 1, 0};
    for (size_t i = 0; i < std::size(xs); ++i) {
        point->x = xs[i];
        HandleOther();
        EXPECT_EQ(Take(EVENT_OTHER, 0), expected[i]) << "x = " << xs[i];
    }
}

TEST_F(Boundaries, RoomTestsUseTheBoxOrTheInclusivePoint) {
    AddOwnEvent(object, EVENT_OTHER, 0);
    AddOwnEvent(object, EVENT_OTHER, 1);
    Object_BuildEventLists();
    struct Case {
        bool boxed;
        float x, y;
        int32_t outside, intersect;
    };
    // The box of a sprite at (x, y) spans x ... x + 9.
    const Case cases[] = {
        {false, 100.0f, 80.0f, 0, 0},   // the room's far corner is inside
        {false, 0.0f, 0.0f, 0, 0},
        {false, 100.5f, 10.0f, 1, 1},
        {true, 10.0f, 10.0f, 0, 0},     // wholly inside
        {true, 95.0f, 10.0f, 0, 1},     // crosses the right edge
        {true, -9.0f, 10.0f, 0, 1},     // right edge at 0: touching counts as inside
        {true, 200.0f, 10.0f, 1, 1},    // wholly outside still intersects
    };
    for (const Case& c : cases) {
        CInstance* i = c.boxed ? Boxed(c.x, c.y) : world.Create(object, c.x, c.y);
        // A point instance without a box raises intersect exactly when it raises outside, as the
        // 100.5 case shows.
        HandleOther();
        int32_t outside = 0, intersect = 0;
        for (const SEventCall& call : EventCalls()) {
            if (call.self != i) continue;
            outside += call.subtype == 0;
            intersect += call.subtype == 1;
        }
        EventCalls().clear();
        EXPECT_EQ(outside, c.outside) << c.boxed << " " << c.x;
        EXPECT_EQ(intersect, c.intersect) << c.boxed << " " << c.x;
        // Destroyed after each case so the next HandleOther runs for one instance only; the counts
        // above also skip any call whose self is not this instance.
        CInstanceWorld::Destroy(i);
    }
}

TEST_F(Boundaries, WhollyOutsideIntersectsAtEveryStep) {
    AddOwnEvent(object, EVENT_OTHER, 1);
    Object_BuildEventLists();
    Boxed(300.0f, 10.0f);
    // Unlike the outside event, which fires only on leaving, intersect fires again at every step
    // while the box stays wholly outside.
    for (int step = 0; step < 3; ++step) {
        HandleOther();
        EXPECT_EQ(Take(EVENT_OTHER, 1), 1);
    }
}

TEST_F(Boundaries, OutsideAndBoundaryViewAgainstAnAxisAlignedView) {
    View(2, 0.0f, 0.0f, 50.0f, 50.0f, 0.0f);
    // The counters below read subtype 42 as outside and 52 as boundary for view 2. The
    // rotated-view test uses 40 and 50 for view 0, so view n is tested with 40 + n and 50 + n.
    AddOwnEvent(object, EVENT_OTHER, 42);
    AddOwnEvent(object, EVENT_OTHER, 52);
    Object_BuildEventLists();
    struct Case {
        bool boxed;
        float x;
        int32_t outside, boundary;
    };
    const Case cases[] = {
        {true, 10.0f, 0, 0},   // 10 ... 19 inside
        {true, 45.0f, 0, 1},   // 45 ... 54 crosses the right edge
        {true, 60.0f, 1, 0},   // wholly beyond: outside, not on the boundary
        {false, 50.0f, 0, 0},  // the point on the edge is inside; no box, no boundary event
        {false, 51.0f, 1, 0},
    };
    for (const Case& c : cases) {
        // y is fixed at 20, so a box spans 20 ... 29 vertically and only its x decides the case.
        CInstance* i = c.boxed ? Boxed(c.x, 20.0f) : world.Create(object, c.x, 20.0f);
        HandleOther();
        int32_t outside = 0, boundary = 0;
        for (const SEventCall& call : EventCalls()) {
            if (call.self != i) continue;
            outside += call.subtype == 42;
            boundary += call.subtype == 52;
        }
        EventCalls().clear();
        EXPECT_EQ(outside, c.outside) << c.boxed << " " << c.x;
        EXPECT_EQ(boundary, c.boundary) << c.boxed << " " << c.x;
        CInstanceWorld::Destroy(i);
    }
}

TEST_F(Boundaries, ARotatedViewTestsItsCornersNotJustItsExtent) {
    // A 100 x 100 view turned by 45 degrees about (50, 50): its extent covers
    // (0, 0), the turned square does not.
    View(0, 0.0f, 0.0f, 100.0f, 100.0f, 45.0f);
    SViewRegion r;
    ASSERT_TRUE(Run_ViewRegion(0, &r));
    // The turned square reaches 50 times the square root of 2, about 70.71, either side of its
    // centre at 50, so its extent runs from -20.71 to 120.71. Both ends are cut toward zero,
    // giving -20 and 120.
    EXPECT_EQ(r.left, -20);
    EXPECT_EQ(r.right, 120);
    AddOwnEvent(object, EVENT_OTHER, 40);
    AddOwnEvent(object, EVENT_OTHER, 50);
    Object_BuildEventLists();

    CInstance* corner = world.Create(object, 0.0f, 0.0f);
    CInstance* centre = world.Create(object, 50.0f, 50.0f);
    CInstance* boxCentre = Boxed(45.0f, 45.0f);
    CInstance* boxOnEdge = Boxed(-20.0f, 45.0f);  // straddles the left tip
    HandleOther();
    std::vector<std::pair<CInstance*, int32_t>> seen;
    for (const SEventCall& call : EventCalls()) seen.emplace_back(call.self, call.subtype);
    // Only the corner raises outside: it lies in the extent but beyond the turned square's edge,
    // where the sum of its distances from the centre, 50 + 50, is above 70.71. Only the box
    // straddling the left tip near x = -20.71 raises boundary. The centre point and the centred
    // box 45 ... 54 raise nothing.
    const std::vector<std::pair<CInstance*, int32_t>> expected = {{corner, 40}, {boxOnEdge, 50}};
    EXPECT_EQ(seen, expected);
    (void)centre;
    (void)boxCentre;
}

TEST_F(Boundaries, HiddenViewsAndDisabledViewsRaiseNothing) {
    View(0, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
    room->m_enableViews = false;
    AddOwnEvent(object, EVENT_OTHER, 40);
    Object_BuildEventLists();
    world.Create(object, 50.0f, 50.0f);
    HandleOther();
    EXPECT_EQ(Take(EVENT_OTHER, 40), 0);
    room->m_enableViews = true;
    room->m_pViews[0]->visible = false;
    HandleOther();
    EXPECT_EQ(Take(EVENT_OTHER, 40), 0);
    room->m_pViews[0]->visible = true;
    HandleOther();
    // With views on and view 0 visible again, the instance at (50, 50) lies outside the 10 x 10
    // view and the event fires, which shows that the two earlier zeros came from the switches.
    EXPECT_EQ(Take(EVENT_OTHER, 40), 1);
}

}  // namespace
