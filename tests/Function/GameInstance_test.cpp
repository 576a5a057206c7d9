// The instance built-ins through the built-in table: registration, creation,
// destruction with and without events, counting, finding and searching.
#include <cstring>
#include <string>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_Header.h"
#include "GameCall.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"

namespace {

// Pairs each recorded event's type with the id of its self, or -1 when the call had no self, so
// whole sequences compare in one check.
std::vector<std::pair<int32_t, int32_t>> Events() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const SEventCall& c : EventCalls()) out.push_back({c.type, c.self ? c.self->id : -1});
    return out;
}

}  // namespace

TEST_F(GameBuiltins, TheGroupRegistersItsHundredBuiltinsInOrderAndInstanceCreateOnlyWithoutLayers) {
    // SetUp registered with the older format: instance_create comes first.
    const char* first;
    BuiltinRoutine routine;
    int count;
    // Under SetUp's older format the table holds 101 entries, one more than the 100 below, and
    // instance_create is the extra one.
    Function_GetInfo(0, &first, &routine, &count);
    EXPECT_STREQ(first, "instance_create");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(g_FunctionCount, 101);

    // The table is freed first so the count below reflects this registration alone.
    Function_Free();
    g_ArchiveGeneration2 = true;
    RegisterGameFunctions();
    // Put back at once so the rest of the test and TearDown run under the older format SetUp
    // chose.
    g_ArchiveGeneration2 = false;
    ASSERT_EQ(g_FunctionCount, 100);
    int index = -1;
    EXPECT_FALSE(Function_Find("instance_create", &index));

    struct SCase {
        const char* name;
        int position;
        int count;
    };
    // Each case gives a position and argument count in the layered-format table; -1 appears for
    // instance_destroy and game_end, which other tests here call with differing numbers of
    // arguments.
    const SCase cases[] = {
        {"instance_create_depth", 0, 4}, {"instance_destroy", 4, -1},       {"instance_id_get", 12, 1},
        {"collision_point", 13, 5},      {"position_empty", 31, 2},         {"move_random", 32, 2},
        {"move_bounce_solid", 42, 1},    {"mp_grid_to_ds_grid", 71, 1},     {"instance_deactivate_all", 72, 1},
        {"instance_deactivate_region_special", 78, 5}, {"room_goto", 79, 1}, {"game_end", 85, -1},
        {"rectangle_in_circle", 95, 7},  {"game_load_buffer", 99, 1},
    };
    for (const SCase& c : cases) {
        const char* name;
        Function_GetInfo(c.position, &name, &routine, &count);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(count, c.count) << c.name;
    }
    // Positions 41 and 42 return the same routine, so move_bounce_solid shares the native of the
    // entry just before it.
    BuiltinRoutine bounce, bounceSolid;
    const char* name;
    Function_GetInfo(41, &name, &bounce, &count);
    Function_GetInfo(42, &name, &bounceSolid, &count);
    EXPECT_EQ(bounce, bounceSolid);
}

TEST_F(GameBuiltins, CreateDepthRunsPreCreateThenCreateAtTheTruncatedDepth) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_PRECREATE, 0);
    AddOwnEvent(object, EVENT_CREATE, 0);
    Object_PrepareEvents();
    // Depth -7.9 must become -7: truncated toward zero, not floored to -8.
    const double id = Real("instance_create_depth", {R(3), R(4), R(-7.9), R(object)});
    CInstance* i = Instance_IdMap.Find(int32_t(id));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->depth, -7.0f);
    EXPECT_EQ(i->x, 3.0f);
    EXPECT_TRUE(i->flags & INSTANCE_CREATED);
    // Pre-create fires before Create, both on the new instance.
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_PRECREATE, i->id}, {EVENT_CREATE, i->id}}));
    // The new instance is expected at the head of the room's active list.
    EXPECT_EQ(world.room.active.first, i);
}

TEST_F(GameBuiltins, CreatingAMissingObjectIsANonFatalErrorWithTheFailureResult) {
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        double expected;
    };
    // The older and depth forms return -1 on failure, while the layer form returns -4.
    const SCase cases[] = {
        {"instance_create", {R(0), R(0), R(42)}, -1},
        {"instance_create_depth", {R(0), R(0), R(0), R(42)}, -1},
        {"instance_create_layer", {R(0), R(0), SValue::String("Front"), R(42)}, -4},
    };
    for (const SCase& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(result.real, c.expected) << c.name;
        EXPECT_NE(LastErrorText().find("Creating instance for non-existing object: 42"), std::string::npos) << c.name;
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << c.name;  // not fatal
    }
    EXPECT_EQ(world.room.active.count, 0);
}

TEST_F(GameBuiltins, DestroyFormsChooseTargetAndEvents) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_DESTROY, 0);
    AddOwnEvent(object, EVENT_CLEANUP, 0);
    Object_PrepareEvents();
    struct SCase {
        int argc;  // 0: (), 1: (id), 2: (id, events)
        bool events;
        std::vector<int32_t> expectedTypes;
        bool destroying;
    };
    // Only the (id, false) form skips Destroy and leaves INSTANCE_DESTROYING clear; Cleanup runs
    // in every form, and the target is deleted each time.
    const SCase cases[] = {
        {0, true, {EVENT_DESTROY, EVENT_CLEANUP}, true},
        {1, true, {EVENT_DESTROY, EVENT_CLEANUP}, true},
        {2, false, {EVENT_CLEANUP}, false},
        {2, true, {EVENT_DESTROY, EVENT_CLEANUP}, true},
    };
    for (const SCase& c : cases) {
        // A fresh target and caller each round keep earlier rounds' deleted instances out of the
        // checks.
        CInstance* target = world.Create(object);
        CInstance* caller = world.Create(object);
        EventCalls().clear();
        // With no arguments self is the target; with an id the caller is self and the id picks the
        // target, so every event must name target.
        if (c.argc == 0) Call("instance_destroy", {}, target);
        if (c.argc == 1) Call("instance_destroy", {R(target->id)}, caller);
        if (c.argc == 2) Call("instance_destroy", {R(target->id), SValue::Bool(c.events)}, caller);
        std::vector<int32_t> types;
        for (const SEventCall& e : EventCalls()) {
            EXPECT_EQ(e.self, target);
            types.push_back(e.type);
        }
        EXPECT_EQ(types, c.expectedTypes) << c.argc;
        EXPECT_TRUE(target->IsDeleted());
        EXPECT_EQ((target->flags & INSTANCE_DESTROYING) != 0, c.destroying) << c.argc;
        EXPECT_FALSE(caller->IsDeleted());
        // A second destroy with events adds no Destroy.
        EventCalls().clear();
        // Destroying the already deleted target again must fire no Destroy, whichever form deleted
        // it.
        Call("instance_destroy", {}, target);
        for (const SEventCall& e : EventCalls()) EXPECT_NE(e.type, EVENT_DESTROY);
    }
}

TEST_F(GameBuiltins, NumberExistsAndFindSeeOnlyLiveInstances) {
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    CInstance* a = world.Create(parent);
    CInstance* b = world.Create(child);
    CInstance* c = world.Create(child);

    // The parent count of 3 takes in the child's two instances, -3 also gives 3, and -1 with a as
    // self gives 1.
    EXPECT_EQ(Real("instance_number", {R(parent)}), 3);
    EXPECT_EQ(Real("instance_number", {R(child)}), 2);
    EXPECT_EQ(Real("instance_number", {R(-3)}), 3);
    EXPECT_EQ(Real("instance_number", {R(-1)}, a), 1);
    EXPECT_EQ(Real("instance_number", {R(99)}), 0);
    // instance_find counts the matches in list order; index 2 is past the end and -1 is below
    // zero, and both give -4.
    EXPECT_EQ(Real("instance_find", {R(child), R(0)}), b->id);
    EXPECT_EQ(Real("instance_find", {R(child), R(1)}), c->id);
    EXPECT_EQ(Real("instance_find", {R(child), R(2)}), -4);
    EXPECT_EQ(Real("instance_find", {R(child), R(-1)}), -4);

    // Once a is destroyed, the count, both exists forms and find all skip it, so index 0 under
    // parent now yields b.
    Call("instance_destroy", {}, a);
    EXPECT_EQ(Real("instance_number", {R(-1)}, a), 0);
    EXPECT_EQ(Real("instance_exists", {R(a->id)}), 0);
    EXPECT_EQ(instance_exists_native(a, nullptr, -1), 0);
    EXPECT_EQ(Real("instance_find", {R(parent), R(0)}), b->id);

    // Deactivating b hides it from exists by id and from the child count, yet exists on the object
    // still finds c.
    Call("instance_deactivate_object", {R(b->id)});
    EXPECT_EQ(Real("instance_exists", {R(b->id)}), 0);
    EXPECT_EQ(Real("instance_number", {R(child)}), 1);
    EXPECT_EQ(Real("instance_exists", {R(child)}), 1);
}

TEST_F(GameBuiltins, ReactivationInTheSamePhaseCountsTheInstanceOnce) {
    const int32_t object = world.AddObject("o");
    world.Create(object);
    // With no self, deactivate_all(false) takes the only instance, and the count falls to 0.
    Call("instance_deactivate_all", {SValue::Bool(false)});
    EXPECT_EQ(Real("instance_number", {R(object)}), 0);
    Call("instance_activate_all", {});
    // Still in the family list, and twice in the pending activation list: one instance.
    EXPECT_EQ(Real("instance_number", {R(object)}), 1);
    EXPECT_EQ(Run_PendingActivations.count, 2);
}

TEST_F(GameBuiltins, NearestAndFurthestMeasureFromThePositionAndKeepTheFirstOfEquals) {
    const int32_t object = world.AddObject("o");
    const int32_t other = world.AddObject("other");
    // left at (-10, 0) and right at (10, 0) are both 10 from the origin; far is 50 away, and near,
    // of another object, about 1.41.
    CInstance* left = world.Create(object, -10, 0);
    CInstance* right = world.Create(object, 10, 0);
    CInstance* far = world.Create(object, 0, 50);
    CInstance* near = world.Create(other, 1, 1);
    struct SCase {
        const char* name;
        float x, y;
        int32_t target;
        int32_t expected;
    };
    // From (0, 40), far is 10 away while left and right are both about 41.2, so the furthest is
    // left, the earlier of the tie.
    const SCase cases[] = {
        {"instance_nearest", 0, 0, object, left->id},   // equal distances: earlier in the list
        {"instance_nearest", 0, 0, -3, near->id},
        {"instance_nearest", 9, 0, object, right->id},
        {"instance_nearest", 0, 0, left->id, -4},        // an instance id is not searched
        {"instance_nearest", 0, 0, -1, -4},
        {"instance_nearest", 0, 0, 77, -4},
        {"instance_furthest", 0, 0, object, far->id},
        {"instance_furthest", 0, 40, object, left->id},
        {"instance_furthest", 0, 0, left->id, -4},
    };
    // Each call runs with left as self; only an object index or -3 is searched, so an instance id,
    // -1 and the missing 77 all give -4.
    for (const SCase& c : cases)
        EXPECT_EQ(Real(c.name, {R(c.x), R(c.y), R(c.target)}, left), c.expected) << c.name << " " << c.x << "," << c.y << " " << c.target;
    // With near gone, -3 from the origin falls back to the tie between left and right, and left,
    // listed first, wins.
    Call("instance_destroy", {}, near);
    EXPECT_EQ(Real("instance_nearest", {R(0), R(0), R(-3)}), left->id);
}

TEST_F(GameBuiltins, ChangeToItsOwnObjectDoesNothingAndAMissingObjectIsReported) {
    const int32_t object = world.AddObject("o");
    const int32_t target = world.AddObject("t");
    AddOwnEvent(object, EVENT_DESTROY, 0);
    AddOwnEvent(target, EVENT_CREATE, 0);
    Object_PrepareEvents();
    CInstance* i = world.Create(object);
    // Changing into its own object fires nothing, not even the Destroy event.
    Call("instance_change", {R(object), SValue::Bool(true)}, i);
    EXPECT_TRUE(EventCalls().empty());
    // The missing object 55 is reported, and the instance keeps its object index.
    Call("instance_change", {R(55), SValue::Bool(true)}, i);
    EXPECT_NE(LastErrorText().find("Asking to change into non-existing object: 55"), std::string::npos);
    EXPECT_EQ(i->objectIndex, object);
    // Destroy comes from the old object, then Create from the new one, both on the same instance
    // id.
    Call("instance_change", {R(target), SValue::Bool(true)}, i);
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_DESTROY, i->id}, {EVENT_CREATE, i->id}}));
    EXPECT_EQ(i->objectIndex, target);
    Call("instance_change", {R(object), SValue::Bool(false)});  // no self: nothing
}

TEST_F(GameBuiltins, CopyTakesANewIdAndTheSourcesStateAndRunsCreateOnlyWhenAsked) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_CREATE, 0);
    Object_PrepareEvents();
    CInstance* source = world.Create(object, 5, 6);
    // Speed and an alarm are set on the source so the copy can be checked for them.
    source->speed = 3.0f;
    source->alarm[2] = 9;
    // false copies without Create, so no event is recorded.
    const double quiet = Real("instance_copy", {SValue::Bool(false)}, source);
    EXPECT_TRUE(EventCalls().empty());
    const double loud = Real("instance_copy", {SValue::Bool(true)}, source);
    CInstance* copy = Instance_IdMap.Find(int32_t(loud));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(Instance_IdMap.Find(int32_t(quiet)), nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->x, 5.0f);
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->alarm[2], 9);
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_CREATE, copy->id}}));
    EXPECT_EQ(Real("instance_number", {R(object)}), 3);
    EXPECT_EQ(Call("instance_copy", {SValue::Bool(true)}).Kind(), VALUE_UNDEFINED);  // no self
    // The copies live in the room list and are freed with the world's room.
    for (CInstance* i : {copy, Instance_IdMap.Find(int32_t(quiet))}) {
        // Each copy leaves the active list and the id map before it is deleted, so neither keeps a
        // pointer to freed memory.
        world.room.active.Remove(i);
        Instance_IdMap.RemoveInstance(i->id, i);
        delete i;
    }
}

TEST_F(GameBuiltins, IdGetCountsEveryLinkedInstance) {
    const int32_t object = world.AddObject("o");
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    // a is destroyed through the world helper, yet index 0 still returns it: instance_id_get
    // counts every linked instance, deleted or not.
    CInstanceWorld::Destroy(a);
    // Index 2 is past the two instances and -1 is below zero, and both give -4.
    const std::pair<int32_t, double> cases[] = {{0, a->id}, {1, b->id}, {2, -4}, {-1, -4}};
    for (auto [n, expected] : cases) EXPECT_EQ(Real("instance_id_get", {R(n)}), expected) << n;
}

TEST_F(GameBuiltins, TheNativeDestroyReadsItsValues) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_DESTROY, 0);
    Object_PrepareEvents();
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    // The id goes in as an int32 with events false, so b's call destroys a by id without a Destroy
    // event.
    SValue id = SValue::Int32(a->id), events = SValue::Bool(false);
    SValue* args[] = {&id, &events};
    instance_destroy_native(b, nullptr, 2, args);
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(EventCalls().empty());
    // A count of 0 and a null array make b, the caller, the target, this time with Destroy.
    instance_destroy_native(b, nullptr, 0, nullptr);
    EXPECT_TRUE(b->IsDeleted());
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_DESTROY, b->id}}));
}
