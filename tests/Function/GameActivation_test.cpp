// Activation and deactivation through the built-ins: the flag changes at once,
// the pending list records every change for the end-of-phase flush, and the
// snapshots never miss an instance made or changed since they were built.
#include "Code/Code_Array.h"
#include "GameCall.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Lists.h"

namespace {

// True only when the INSTANCE_DEACTIVATED bit is set; no other flag, deletion included, takes
// part.
bool Dormant(const CInstance* i) { return (i->flags & INSTANCE_DEACTIVATED) != 0; }

// A one-row array holding the value.
void MakeArray(SValue& v, const SValue& item) {
    // The value is reset before the array is attached, and its kind is set only once pArray is in
    // place; growing row 0 to element 0 then yields the single slot the item is written into.
    v.SetUndefined();
    v.pArray = SRefArray::New(&v);
    v.kind = VALUE_ARRAY;
    *Array_GrowToElement(v.pArray, 0, 0) = item;
}

}  // namespace

TEST_F(GameBuiltins, DeactivateAllThenActivateRegionRevivesTheRegionAtOnce) {
    const int32_t object = world.AddObject("o");
    CInstance* self = world.Create(object, 0, 0);
    CInstance* in = world.Create(object, 50, 50);
    CInstance* out = world.Create(object, 500, 500);
    // With true and the caller passed as self, self stays awake while both other instances go
    // dormant.
    Call("instance_deactivate_all", {SValue::Bool(true)}, self);
    EXPECT_FALSE(Dormant(self));
    EXPECT_TRUE(Dormant(in) && Dormant(out));
    // The region spans 40 to 60 on both axes, so in at (50, 50) is inside and out at (500, 500) is
    // not; the true picks the inside, and the flag changes at once, ahead of the lists.
    Call("instance_activate_region", {R(40), R(40), R(20), R(20), SValue::Bool(true)});
    EXPECT_FALSE(Dormant(in));
    EXPECT_TRUE(Dormant(out));
    EXPECT_EQ(Real("instance_exists", {R(in->id)}), 1);
    EXPECT_EQ(Real("instance_exists", {R(out->id)}), 0);
    // Still in the active list until the flush; every change is pending.
    EXPECT_TRUE(world.room.active.Contains(out));
    EXPECT_TRUE(Run_PendingActivations.Contains(out));
    EXPECT_TRUE(Run_PendingActivations.Contains(in));
}

TEST_F(GameBuiltins, RegionEdgesCountAsInside) {
    const int32_t object = world.AddObject("o");
    struct SCase {
        float x, y;
        bool inside;
        bool deactivated;
    };
    // Region [10, 20] x [10, 20]; spriteless instances have a one-point box.
    const SCase cases[] = {
        {10, 10, true, true}, {20, 20, true, true}, {21, 15, true, false},
        {10, 10, false, false}, {15, 9, false, true}, {30, 30, false, true},
    };
    // With inside true, the edge points (10, 10) and (20, 20) are caught and (21, 15) is not; with
    // inside false the outside is taken, so (10, 10) stays awake while (15, 9) and (30, 30) go
    // dormant.
    for (const SCase& c : cases) {
        CInstance* i = world.Create(object, c.x, c.y);
        // As NotMeKeepsTheCallerActive shows, the last flag spares the caller; here it is false
        // and no caller is given.
        Call("instance_deactivate_region", {R(10), R(10), R(10), R(10), SValue::Bool(c.inside), SValue::Bool(false)});
        EXPECT_EQ(Dormant(i), c.deactivated) << c.x << "," << c.y << " inside " << c.inside;
        Call("instance_activate_all", {});
        EXPECT_FALSE(Dormant(i));
        Call("instance_deactivate_object", {R(i->id)});  // out of the way of the next case
    }
}

TEST_F(GameBuiltins, NotMeKeepsTheCallerActive) {
    const int32_t object = world.AddObject("o");
    CInstance* self = world.Create(object, 15, 15);
    CInstance* mate = world.Create(object, 15, 15);
    // Both instances sit at (15, 15) inside the region, and only the final true keeps self awake
    // while mate goes dormant.
    Call("instance_deactivate_region", {R(10), R(10), R(10), R(10), SValue::Bool(true), SValue::Bool(true)}, self);
    EXPECT_FALSE(Dormant(self));
    EXPECT_TRUE(Dormant(mate));
    Call("instance_activate_object", {R(-1)}, self);  // an active self is appended again, nothing else
    EXPECT_FALSE(Dormant(self));
    // The pending list can hold the same instance several times, so self's entries are counted by
    // scanning it rather than with Contains.
    int32_t entries = 0;
    for (int32_t n = 0; n < Run_PendingActivations.count; ++n) entries += Run_PendingActivations.items[n] == self;
    EXPECT_EQ(entries, 3);
}

TEST_F(GameBuiltins, AnInstanceMadeAfterASnapshotIsSeenByTheNextCall) {
    const int32_t object = world.AddObject("o");
    world.Create(object);
    Call("instance_deactivate_all", {SValue::Bool(false)});
    Call("instance_activate_all", {});
    // The earlier deactivate and activate pair ran before this instance existed; the next
    // deactivate_all must still reach it.
    const double made = Real("instance_create_depth", {R(0), R(0), R(0), R(object)});
    Call("instance_deactivate_all", {SValue::Bool(false)});
    EXPECT_TRUE(Dormant(Instance_IdMap.Find(int32_t(made))));
    Call("instance_activate_all", {});
    EXPECT_FALSE(Dormant(Instance_IdMap.Find(int32_t(made))));
}

TEST_F(GameBuiltins, ActivateObjectTakesTheObjectsDescendants) {
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    const int32_t stranger = world.AddObject("stranger");
    CInstance* c = world.Create(child);
    CInstance* s = world.Create(stranger);
    Call("instance_deactivate_object", {R(-3)});
    EXPECT_TRUE(Dormant(c) && Dormant(s));
    // The parent index reaches the child's instance through descent, while the stranger stays
    // dormant.
    Call("instance_activate_object", {R(parent)});
    EXPECT_FALSE(Dormant(c));
    EXPECT_TRUE(Dormant(s));
    Call("instance_activate_object", {R(s->id)});
    EXPECT_FALSE(Dormant(s));
}

TEST_F(GameBuiltins, RegionSpecialListsDecideBeforeTheRegion) {
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    const int32_t plain = world.AddObject("plain");
    CInstance* kept = world.Create(child, 15, 15);
    CInstance* inRegion = world.Create(plain, 15, 15);
    CInstance* named = world.Create(plain, 500, 500);  // outside, but in the deactivate list
    SValue keep, deactivate;
    // The keep list holds the parent object index as a real; the deactivate list holds named's
    // instance id as an int32.
    MakeArray(keep, SValue::Real(parent));
    MakeArray(deactivate, SValue::Int32(named->id));
    // kept lies in the region but descends from parent in the keep list, so it stays awake; named
    // lies outside yet is deactivated because the deactivate list names it.
    Call("instance_deactivate_region_special",
         {R(10), R(10), R(10), R(10), SValue::Bool(true), SValue::Bool(false), keep, deactivate});
    EXPECT_FALSE(Dormant(kept));
    EXPECT_TRUE(Dormant(inRegion));
    EXPECT_TRUE(Dormant(named));
    // Without the lists (fewer arguments, or not arrays) the region alone decides.
    Call("instance_activate_all", {});
    // R(3) as the seventh argument is no array and the eighth is absent, so kept goes dormant with
    // the region and named, outside, stays awake.
    Call("instance_deactivate_region_special", {R(10), R(10), R(10), R(10), SValue::Bool(true), SValue::Bool(false), R(3)});
    EXPECT_TRUE(Dormant(kept));
    EXPECT_FALSE(Dormant(named));
}

TEST_F(GameBuiltins, ANewRoomNeverSeesTheOldRoomsSnapshot) {
    const int32_t object = world.AddObject("o");
    world.Create(object);
    Call("instance_deactivate_all", {SValue::Bool(false)});
    Call("instance_activate_all", {});
    Call("instance_deactivate_all", {SValue::Bool(false)});
    const int32_t pending = Run_PendingActivations.count;
    SRunRoom other;
    // An empty room becomes current; activate_all there must leave the old room's dormant instance
    // alone and add nothing pending.
    Run_SetCurrentRoom(&other);
    Call("instance_activate_all", {});  // the old room's instance is not this room's
    EXPECT_EQ(Run_PendingActivations.count, pending);
    Run_SetCurrentRoom(&world.room);
    // Back in its own room the instance is woken, and exactly one entry is added.
    Call("instance_activate_all", {});
    EXPECT_EQ(Run_PendingActivations.count, pending + 1);
}
