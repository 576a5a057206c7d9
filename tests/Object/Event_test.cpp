// The event performer: nesting limit, the current-event state, the room-change
// filter and the CleanUp rule, performing for a whole room, and event names.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_State.h"

namespace {

// Every test starts from a reset error road with error dialogs off and the event recorder
// installed; TearDown removes the recorder before resetting the road again, so no recorded error
// or routine outlives its test.
class EventPerformer : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
    }
    void TearDown() override {
        EventRecorder_Remove();
        ResetErrorRoad();
    }
    // gtest builds a fresh fixture for each test, so each test gets its own world of objects and
    // instances.
    CInstanceWorld world;
};

// A file-level counter, because an event routine receives only self and other; the nesting test
// zeroes it before use.
int s_recursions = 0;
// Performs the same Other 10 event of the instance's own object from inside that event, so each
// run nests one level deeper until the performer refuses.
void Recurse(CInstance* self, CInstance* other) {
    ++s_recursions;
    PerformEvent(self, other, self->objectIndex, EVENT_OTHER, 10);
}

// The outer PerformEvent plus 31 nested calls make 32 running events; the 33rd request fails,
// reports the error and asks for ROOM_ABORTGAME, and the unwinding leaves depth 0 and a zeroed
// current event.
TEST_F(EventPerformer, ThirtyTwoEventsNestAndTheThirtyThirdIsAFatalError) {
    const int32_t object = world.AddObject("o");
    EventRecorder_SetRoutine(1, Recurse);
    // The last argument picks routine 1, set just above; events added without it are still
    // recorded, which the later tests rely on.
    AddOwnEvent(object, EVENT_OTHER, 10, 1);
    CInstance* self = world.Create(object);
    s_recursions = 0;

    PerformEvent(self, self, object, EVENT_OTHER, 10);

    EXPECT_EQ(s_recursions, 32);
    EXPECT_STREQ(Code_Error_LastText(),
                 "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
    EXPECT_EQ(Event_Depth(), 0);
    EXPECT_EQ(Run_CurrentEvent.type, 0);
    EXPECT_EQ(Run_CurrentEvent.subtype, 0);
}

// A snapshot of Run_CurrentEvent taken after the nested User event returns, to show that the inner
// event put back the outer Step's state.
SEventCall s_afterInner;
void StepThenUserEvent(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    PerformInstanceEvent(self, self, EVENT_OTHER, 11);
    s_afterInner = SEventCall{self, other, Run_CurrentEvent.objectIndex, Run_CurrentEvent.type, Run_CurrentEvent.subtype};
}

// The child has no Step of its own, while the parent and grandparent both have one; the nearest,
// the parent's, runs with the parent as the current object, and inside it the child's own Other 11
// runs as the child.
TEST_F(EventPerformer, InheritedEventRunsAsItsOwnerAndTheStateIsRestoredAfterEachEvent) {
    const int32_t grand = world.AddObject("grand");
    const int32_t parent = world.AddObject("parent", grand);
    const int32_t child = world.AddObject("child", parent);
    EventRecorder_SetRoutine(1, StepThenUserEvent);
    AddOwnEvent(grand, EVENT_STEP, 0);
    AddOwnEvent(parent, EVENT_STEP, 0, 1);
    AddOwnEvent(child, EVENT_OTHER, 11);
    // Called after every object has its events and before the instance is made, so the child's
    // lookup finds the Step it inherits.
    Object_PrepareEvents();
    CInstance* c = world.Create(child);

    Run_CurrentEvent.objectIndex = 77;  // an enclosing event's state
    Run_CurrentEvent.type = EVENT_ALARM;
    Run_CurrentEvent.subtype = 4;
    // other is null here and is recorded as null rather than replaced by self.
    PerformInstanceEvent(c, nullptr, EVENT_STEP, 0);

    // The parent's Step, not the grandparent's, ran as the parent.
    ASSERT_EQ(EventCalls().size(), 2u);
    EXPECT_EQ(EventCalls()[0].object, parent);
    EXPECT_EQ(EventCalls()[0].type, EVENT_STEP);
    EXPECT_EQ(EventCalls()[0].other, nullptr);
    EXPECT_EQ(EventCalls()[1].object, child);
    EXPECT_EQ(EventCalls()[1].subtype, 11);
    // After the inner event the state is back to the parent's Step, and after the outer call it is
    // back to the enclosing object 77, Alarm 4.
    EXPECT_EQ(s_afterInner.object, parent);
    EXPECT_EQ(s_afterInner.type, EVENT_STEP);
    EXPECT_EQ(Run_CurrentEvent.objectIndex, 77);
    EXPECT_EQ(Run_CurrentEvent.type, EVENT_ALARM);
    EXPECT_EQ(Run_CurrentEvent.subtype, 4);
}

// While a room change is pending five kinds run: Create, PreCreate and Destroy
// whatever the persistence, Alarm and Other only for a persistent instance or
// in a persistent room.
TEST_F(EventPerformer, RoomChangeFilterLetsFiveKindsRunAndAlarmsAndOthersOnlyInPersistentContexts) {
    // pending is the value put in Run_PendingRoom; 3 stands for any requested room and ROOM_NONE
    // for no request.
    struct Case {
        int32_t pending;
        bool persistentInstance;
        bool persistentRoom;
        int32_t type;
        bool runs;
    };
    const Case cases[] = {
        {ROOM_NONE, false, false, EVENT_STEP, true},
        {ROOM_NONE, false, false, EVENT_DRAW, true},
        {3, false, false, EVENT_STEP, false},
        {3, false, false, EVENT_DRAW, false},
        {3, false, false, EVENT_DESTROY, true},
        {3, false, false, EVENT_CREATE, true},
        {3, false, false, EVENT_PRECREATE, true},
        {3, false, false, EVENT_ALARM, false},
        {3, false, false, EVENT_OTHER, false},
        {3, false, true, EVENT_ALARM, true},
        {3, false, false, EVENT_CLEANUP, true},  // CleanUp ignores the filter
        {3, true, false, EVENT_ALARM, true},
        {3, true, false, EVENT_OTHER, true},
        {3, true, false, EVENT_STEP, false},
        {3, false, true, EVENT_CREATE, true},
        {3, false, true, EVENT_PRECREATE, true},
        {3, false, true, EVENT_DESTROY, true},
        {3, false, true, EVENT_KEYPRESS, false},
        {ROOM_ENDGAME, true, true, EVENT_COLLISION, false},
    };
    // An own event of every type at subtype 0, so only the filter decides whether a call is
    // recorded.
    const int32_t object = world.AddObject("o");
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) AddOwnEvent(object, type, 0);
    CInstance* instance = world.Create(object);
    for (const Case& c : cases) {
        EventCalls().clear();
        Run_PendingRoom = c.pending;
        world.room.persistent = c.persistentRoom;
        // The one instance serves every case, so its persistence bit must be set or cleared each
        // time.
        if (c.persistentInstance) instance->flags |= INSTANCE_PERSISTENT;
        else instance->flags &= ~INSTANCE_PERSISTENT;
        PerformInstanceEvent(instance, instance, c.type, 0);
        EXPECT_EQ(EventCalls().size(), c.runs ? 1u : 0u)
            << "pending " << c.pending << " type " << c.type << " persistent " << c.persistentInstance << "/"
            << c.persistentRoom;
    }
}

// The trapped-error flag blocks CleanUp even though CleanUp passes the room-change filter; once
// the flag is cleared the same call runs exactly once.
TEST_F(EventPerformer, CleanUpIsSkippedWhileATrappedErrorIsRecorded) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_CLEANUP, 0);
    CInstance* instance = world.Create(object);
    g_VMErrorRaised = true;
    PerformInstanceEvent(instance, instance, EVENT_CLEANUP, 0);
    EXPECT_TRUE(EventCalls().empty());
    g_VMErrorRaised = false;
    PerformInstanceEvent(instance, instance, EVENT_CLEANUP, 0);
    EXPECT_EQ(EventCalls().size(), 1u);
}

// An instance whose object index names nothing has no object; none of these calls runs anything or
// leaves the depth raised, and neither does a null self or a subtype the object lacks.
TEST_F(EventPerformer, ObjectIndexesThatNameNothingRunNothing) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_STEP, 0);
    CInstance* orphan = world.Loose(object + 40);  // no such object
    EXPECT_EQ(orphan->pObject, nullptr);
    PerformInstanceEvent(orphan, orphan, EVENT_STEP, 0);
    PerformEvent(orphan, orphan, -5, EVENT_STEP, 0);
    PerformEvent(orphan, orphan, object + 40, EVENT_STEP, 0);
    PerformInstanceEvent(nullptr, orphan, EVENT_STEP, 0);
    // The object exists but has only Step 0, so subtype 1 finds nothing.
    PerformEvent(orphan, orphan, object, EVENT_STEP, 1);  // no such event
    EXPECT_TRUE(EventCalls().empty());
    EXPECT_EQ(Event_Depth(), 0);
}

// Globals, because the routine signature carries only self and other.
CInstanceWorld* s_world;
int32_t s_spawnObject;
// Creates an instance only on the first recorded call, so the walk has a finite end; the new
// instance joins the active list while PerformEventAll is still walking it.
void SpawnOnce(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    if (EventCalls().size() == 1) s_world->Create(s_spawnObject, 0, 0)->depth = 1000;
}
// Asks for room 2 from inside an event, so the walk sees a change become pending part way through.
void RequestRoom(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    Run_PendingRoom = 2;
}

// Of four instances one is destroyed and one deactivated; only a and b run, then the instance made
// during a's event, each with itself as other.
TEST_F(EventPerformer, PerformEventAllWalksTheRoomAndSeesInstancesAddedBehind) {
    const int32_t object = world.AddObject("o");
    s_world = &world;
    s_spawnObject = object;
    EventRecorder_SetRoutine(1, SpawnOnce);
    AddOwnEvent(object, EVENT_OTHER, 4, 1);
    CInstance* a = world.Create(object);
    CInstance* gone = world.Create(object);
    CInstance* asleep = world.Create(object);
    CInstance* b = world.Create(object);
    CInstanceWorld::Destroy(gone);
    CInstanceWorld::Deactivate(asleep);

    PerformEventAll(EVENT_OTHER, 4);

    ASSERT_EQ(EventCalls().size(), 3u);
    EXPECT_EQ(EventCalls()[0].self, a);
    EXPECT_EQ(EventCalls()[1].self, b);
    EXPECT_EQ(EventCalls()[2].self, world.room.active.last);  // the one made during the walk
    EXPECT_EQ(EventCalls()[2].other, world.room.active.last);
}

// Three instances, the middle one persistent, and every one runs RequestRoom for both Step and
// Other.
TEST_F(EventPerformer, PerformEventAllAppliesTheFilterOnceARoomChangeIsRequested) {
    const int32_t object = world.AddObject("o");
    EventRecorder_SetRoutine(1, RequestRoom);
    AddOwnEvent(object, EVENT_STEP, 0, 1);
    AddOwnEvent(object, EVENT_OTHER, 0, 1);
    world.Create(object);
    CInstance* keeper = world.Create(object);
    keeper->flags |= INSTANCE_PERSISTENT;
    world.Create(object);
    // The first instance's Step requests a room; from then on Step is filtered for the other two,
    // persistent or not.
    PerformEventAll(EVENT_STEP, 0);
    EXPECT_EQ(EventCalls().size(), 1u);  // the first asked for a room; Step is filtered after

    EventCalls().clear();
    Run_PendingRoom = ROOM_NONE;
    // The first runs Other and requests a room again; the keeper's Other then passes the filter
    // and the third's does not.
    PerformEventAll(EVENT_OTHER, 0);
    ASSERT_EQ(EventCalls().size(), 2u);  // Other still runs for the persistent one
    EXPECT_EQ(EventCalls()[1].self, keeper);

    EventCalls().clear();
    // The request from the previous walk is still pending when this walk begins, so even the
    // keeper's Other does not run, although inside a walk the filter lets it through.
    PerformEventAll(EVENT_OTHER, 0);  // nothing while a change is pending
    EXPECT_TRUE(EventCalls().empty());
}

// The table pins the layout: Other 25 reads User Defined 15 and Other 47 reads Outside View 7, so
// those ranges start at 25 − 15 = 10 and 47 − 7 = 40; collision names use the other object's name
// or <undefined>, and Other subtypes from 62 read as Async events.
TEST(EventNames, ReportsNameEventsAndKeys) {
    CInstanceWorld world;
    const int32_t wall = world.AddObject("oWall");
    struct Case {
        int32_t type, subtype;
        std::string name;
    };
    const Case cases[] = {
        {EVENT_CREATE, 0, "Create Event"},
        {EVENT_DESTROY, 3, "Destroy Event"},
        {EVENT_ALARM, 7, "Alarm Event for alarm 7"},
        {EVENT_STEP, 2, " Step Event2"},
        {EVENT_COLLISION, wall, " Step EventoWall"},
        {EVENT_COLLISION, 999, " Step Event<undefined>"},
        {EVENT_KEYBOARD, 65, "Keyboard Event for A-key Key"},
        {EVENT_KEYPRESS, 13, "Key Press Event for <Enter> Key"},
        {EVENT_KEYRELEASE, 112, "Key Release Event for F1 Key"},
        {EVENT_MOUSE, 4, "Mouse Event for Left Pressed"},
        {EVENT_MOUSE, 27, "Mouse Event for Joystick 1 Button 7"},
        {EVENT_MOUSE, 12, "Mouse Event for <unknown>"},
        {EVENT_MOUSE, 62, "Mouse Event for <unknown>"},
        {EVENT_OTHER, 9, "Other Event: No More Health"},
        {EVENT_OTHER, 25, "Other Event: User Defined 15"},
        {EVENT_OTHER, 47, "Other Event: Outside View 7"},
        {EVENT_OTHER, 59, "Other Event: <unknown>"},
        {EVENT_OTHER, 62, "Async Event: HTTP"},
        {EVENT_OTHER, 75, "Async Event: System Event"},
        {EVENT_OTHER, 76, "Async Event: <unknown>"},
        {EVENT_DRAW, 64, "Draw Event"},
        {EVENT_PRECREATE, 0, "PreCreate Event"},
        {EVENT_CLEANUP, 0, "<Unknown Event>"},
        {-3, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetEventName(c.type, c.subtype), c.name) << c.type << "/" << c.subtype;

    // Around the named key ranges, 108 and 124 read <unknown>, as does -1, while 0 has a name of
    // its own.
    const std::pair<int32_t, std::string> keys[] = {{0, "<no key>"}, {48, "0-key"},    {90, "Z-key"},
                                                    {96, "Keypad-0"}, {105, "Keypad-9"}, {108, "<unknown>"},
                                                    {111, "Keypad /"}, {123, "F12"},    {124, "<unknown>"},
                                                    {-1, "<unknown>"}};
    for (const auto& [key, name] : keys) EXPECT_EQ(GetKeyName(key), name) << key;
}

}  // namespace
