// The instance record and its life: defaults, ids, creation with its events,
// destruction, changing object, copying, deactivation and freeing.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <random>

#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Besides the error road, dialogs and recorder, SetUp zeroes Run_DeletedInstanceCount so the
// destroy test counts from zero.
class InstanceLife : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        Run_DeletedInstanceCount = 0;
    }
    void TearDown() override {
        // Instances made by the commands belong to the room: free them here.
        for (CInstance* i = world.room.active.first; i;) {
            // next is read first because deleting i unlinks it from the room list, as the freeing
            // test shows.
            CInstance* next = i->pNext;
            // Instances made through Make belong to the world and are skipped here.
            if (!owned(i)) delete i;
            i = next;
        }
        EventRecorder_Remove();
        ResetErrorRoad();
    }
    bool owned(CInstance* i) const {
        for (CInstance* o : mine)
            if (o == i) return true;
        return false;
    }
    // Records the instance in mine so TearDown leaves it to the world.
    CInstance* Make(int32_t object, float x = 0, float y = 0) {
        CInstance* i = world.Create(object, x, y);
        mine.push_back(i);
        return i;
    }
    CInstanceWorld world;
    std::vector<CInstance*> mine;
};

// Reduces each recorded call to (type, object) so a whole sequence compares as one vector.
std::vector<std::pair<int32_t, int32_t>> Events() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const SEventCall& c : EventCalls()) out.emplace_back(c.type, c.object);
    return out;
}

TEST_F(InstanceLife, ANewInstanceTakesTheObjectsDefaultsAndTheRecordsOwn) {
    const int32_t parent = world.AddObject("parent");
    const int32_t object = world.AddObject("o", parent);
    CObject* o = Object_Get(object);
    o->flags = OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_SOLID | OBJECT_COLLISIONS;
    o->maskIndex = 7;
    o->depth = -25;
    // The pass counter at creation time becomes the instance's creationSerial.
    Run_PassCounter = 41;
    CInstance* i = Make(object, 12.5f, -3.0f);

    EXPECT_EQ(i->pObject, o);
    EXPECT_EQ(i->objectIndex, object);
    EXPECT_EQ(i->creationSerial, 41);
    for (int n = 0; n < INSTANCE_ALARM_COUNT; ++n) EXPECT_EQ(i->alarm[n], -1);
    // Indexes outside the alarm array read -1 instead of a slot.
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
    EXPECT_FLOAT_EQ(i->gravityDirection, 270.0f);
    EXPECT_FLOAT_EQ(i->imageSpeed, 1.0f);
    EXPECT_EQ(i->imageBlend, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(i->imageAlpha, 1.0f);
    EXPECT_FLOAT_EQ(i->imageXScale, 1.0f);
    // The start and previous positions both take the creation position.
    EXPECT_EQ(i->xstart, 12.5f);
    EXPECT_EQ(i->xprevious, 12.5f);
    EXPECT_EQ(i->ystart, -3.0f);
    EXPECT_EQ(i->maskIndex, 7);
    EXPECT_FLOAT_EQ(i->depth, -25.0f);
    EXPECT_EQ(i->layerId, -1);
    EXPECT_EQ(i->mouseOverState, 2);
    EXPECT_EQ(i->lastFrameCount, -1.0f);
    EXPECT_EQ(i->collisionPassMark, -1);
    EXPECT_EQ(i->pPathAndTimeline, nullptr);
    EXPECT_EQ(i->flags & (INSTANCE_VISIBLE | INSTANCE_PERSISTENT | INSTANCE_SOLID),
              INSTANCE_VISIBLE | INSTANCE_PERSISTENT | INSTANCE_SOLID);
    EXPECT_FALSE(i->flags & INSTANCE_PLAIN_DRAW);  // plain values, bit not yet computed
    EXPECT_EQ(i->classKind, OBJECT_KIND_INSTANCE);
    // In its object's own list and in the family lists up the chain.
    EXPECT_EQ(o->ownInstances.count, 1);
    // The parent has no own instance but counts the child's in its family list.
    EXPECT_EQ(Object_Get(parent)->ownInstances.count, 0);
    EXPECT_EQ(Object_Get(parent)->instanceCount, 1);
    EXPECT_EQ(Object_Get(parent)->instances->instance, i);

    CInstance* none = world.Loose(-1);
    EXPECT_EQ(none->objectIndex, 0);  // -1 is stored as 0
}

// The counter is incremented before use, so 100500 gives id 100501, and that id is also entered in
// the id map.
TEST_F(InstanceLife, CreationTakesTheNextIdAndRunsPreCreateThenCreate) {
    const int32_t object = world.AddObject("o");
    AddOwnEvent(object, EVENT_CREATE, 0);
    AddOwnEvent(object, EVENT_PRECREATE, 0);
    Instance_IdCounter = 100500;
    CInstance* i = Command_CreateInstance(object, 4, 5);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->id, 100501);
    EXPECT_EQ(Instance_IdCounter, 100501);
    EXPECT_EQ(Instance_IdMap.Find(100501), i);
    EXPECT_EQ(world.room.active.first, i);
    EXPECT_TRUE(i->flags & INSTANCE_CREATED);
    // PreCreate runs before Create.
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_PRECREATE, object}, {EVENT_CREATE, object}}));

    // deep takes id 100502 and, at depth -10, is placed before i.
    CInstance* deep = Command_CreateInstanceDepth(object, -10.0f, 0, 0);
    EXPECT_EQ(world.room.active.first, deep);  // the lower depth goes first

    // An unknown object yields null and an error; the counter stays at 100502, so the failed
    // creation took no id.
    EXPECT_EQ(Command_CreateInstance(object + 9, 0, 0), nullptr);
    EXPECT_EQ(std::string(Code_Error_LastText()), "Creating instance for non-existing object: " + std::to_string(object + 9));
    EXPECT_EQ(Instance_IdCounter, 100502);
}

// The parent's Destroy is inherited and the object's own CleanUp follows it; the second destroy
// call runs nothing and leaves the deleted count at 1.
TEST_F(InstanceLife, DestroyRunsDestroyThenCleanUpOnceAndLeavesTheRecordLinked) {
    const int32_t parent = world.AddObject("parent");
    const int32_t object = world.AddObject("o", parent);
    AddOwnEvent(parent, EVENT_DESTROY, 0);
    AddOwnEvent(object, EVENT_CLEANUP, 0);
    Object_PrepareEvents();
    CInstance* i = Make(object);
    Command_DestroyInstance(i);
    Command_DestroyInstance(i);
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_DESTROY, parent}, {EVENT_CLEANUP, object}}));
    EXPECT_TRUE(i->flags & INSTANCE_DELETED);
    EXPECT_TRUE(i->flags & INSTANCE_DESTROYING);
    EXPECT_EQ(Run_DeletedInstanceCount, 1);
    EXPECT_TRUE(world.room.activeChanged);
    EXPECT_EQ(world.room.active.first, i);  // the room frees it later
    // The id map also keeps the record until the room frees it.
    EXPECT_EQ(Instance_IdMap.Find(i->id), i);
}

// The target is solid without the visible bit, so the flag checks show the new object's flags
// replacing the old ones.
TEST_F(InstanceLife, ChangingObjectTakesTheNewDefaultsAndFilesListsAtTheFlush) {
    const int32_t from = world.AddObject("from");
    const int32_t to = world.AddObject("to");
    CObject* target = Object_Get(to);
    target->flags = OBJECT_SOLID | OBJECT_COLLISIONS;  // invisible, solid
    target->maskIndex = 4;
    target->depth = -50;
    AddOwnEvent(from, EVENT_DESTROY, 0);
    AddOwnEvent(to, EVENT_CREATE, 0);
    CInstance* other = Make(from);
    CInstance* i = Make(from);
    i->depth = 5;
    // i is re-placed at depth 5 so the later check can tell a kept depth from the target's -50.
    ASSERT_TRUE(world.room.active.Remove(i));
    world.room.active.InsertByDepth(i);

    // The third argument asks for events: from's Destroy runs, then to's Create.
    Command_ChangeInstance(i, to, true);
    EXPECT_EQ(Events(), (std::vector<std::pair<int32_t, int32_t>>{{EVENT_DESTROY, from}, {EVENT_CREATE, to}}));
    EXPECT_EQ(i->objectIndex, to);
    EXPECT_EQ(i->maskIndex, 4);
    EXPECT_TRUE(i->flags & INSTANCE_SOLID);
    EXPECT_FALSE(i->flags & INSTANCE_VISIBLE);
    EXPECT_FLOAT_EQ(i->depth, 5.0f);  // the newer format keeps the depth
    // The change is queued; until FinishObjectChange the instance stays in from's own list and
    // to's list stays empty.
    EXPECT_EQ(Run_PendingObjectChanges.count, 1);
    EXPECT_EQ(Object_Get(from)->ownInstances.count, 2);  // not filed yet
    EXPECT_EQ(Object_Get(to)->ownInstances.count, 0);

    Command_ChangeInstance(i, to, true);  // the same object: nothing
    EXPECT_EQ(EventCalls().size(), 2u);
    EXPECT_EQ(Run_PendingObjectChanges.count, 1);

    // The flush moves i from from's list to to's, leaves other in place and clears the
    // previous-object pointer.
    i->FinishObjectChange();
    EXPECT_EQ(Object_Get(from)->ownInstances.count, 1);
    EXPECT_EQ(Object_Get(from)->ownInstances.head->instance, other);
    EXPECT_EQ(Object_Get(to)->ownInstances.count, 1);
    EXPECT_EQ(i->pPreviousObject, nullptr);

    // An unknown object reports an error and keeps the current object.
    Command_ChangeInstance(i, 99, false);
    EXPECT_STREQ(Code_Error_LastText(), "Asking to change into non-existing object: 99");
    EXPECT_EQ(i->objectIndex, to);
}

// With Run_NewFormat off, a change takes the new object's depth and queues the instance on
// Run_DepthChangedList; the flush re-sorts it, so at -100 it moves ahead of first and its
// sortedDepth follows.
TEST_F(InstanceLife, OldFormatArchivesTakeTheNewDepthAndResortAtTheFlush) {
    Run_NewFormat = false;
    const int32_t a = world.AddObject("a");
    const int32_t b = world.AddObject("b");
    Object_Get(b)->depth = -100;
    CInstance* first = Make(a);
    CInstance* i = Make(a);
    i->ChangeObject(b);
    EXPECT_FLOAT_EQ(i->depth, -100.0f);
    EXPECT_EQ(Run_DepthChangedList.count, 1);
    i->FinishObjectChange();
    EXPECT_EQ(world.room.active.first, i);
    EXPECT_EQ(world.room.active.last, first);
    EXPECT_FLOAT_EQ(i->sortedDepth, -100.0f);
    // The test puts the format flag back itself, since the fixture does not touch it.
    Run_NewFormat = true;
}

// CopyFrom takes id, position, speed, alarms, the whole flag word, variables and path progress,
// while the copy keeps its own path start.
TEST_F(InstanceLife, CopyTakesStateVariablesAndFlagsButNotThePathStart) {
    const int32_t object = world.AddObject("o");
    CInstance* source = Make(object, 3, 4);
    source->SetSpeed(2);
    source->SetAlarm(5, 9);
    source->flags |= INSTANCE_ON_LAYER | INSTANCE_IN_TREE;
    source->GetOrAddSlot(3)->SetReal(42.0);
    SPathAndTimeline* path = source->PathAndTimeline();
    path->pathIndex = 2;
    path->pathPosition = 0.5f;
    path->pathStartX = 100;

    // A loose record, so the copy starts outside the room list.
    CInstance* copy = world.Loose(object);
    copy->PathAndTimeline()->pathStartX = -7;
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->id, source->id);
    EXPECT_FLOAT_EQ(copy->x, 3.0f);
    EXPECT_FLOAT_EQ(copy->hspeed, 2.0f);
    EXPECT_EQ(copy->GetAlarm(5), 9);
    EXPECT_EQ(copy->flags, source->flags);  // the whole word, on-layer and in-tree included
    ASSERT_NE(copy->FindSlot(3), nullptr);
    EXPECT_EQ(copy->FindSlot(3)->real, 42.0);
    // Different slot pointers: the variable was copied into the copy's own slot, not shared.
    EXPECT_NE(copy->FindSlot(3), source->FindSlot(3));
    EXPECT_EQ(copy->pPathAndTimeline->pathIndex, 2);
    EXPECT_FLOAT_EQ(copy->pPathAndTimeline->pathPosition, 0.5f);
    EXPECT_FLOAT_EQ(copy->pPathAndTimeline->pathStartX, -7.0f);
    // The object's own list counts both the source and the copy.
    EXPECT_EQ(Object_Get(object)->ownInstances.count, 2);
}

// Clearing a bit that is already clear marks nothing; setting it marks both the active and the
// deactivated lists changed.
TEST_F(InstanceLife, DeactivationMarksTheRoomListsChangedOnlyWhenTheBitChanges) {
    const int32_t object = world.AddObject("o");
    CInstance* i = Make(object);
    i->SetDeactivated(false);
    EXPECT_FALSE(world.room.activeChanged);
    i->SetDeactivated(true);
    EXPECT_TRUE(i->flags & INSTANCE_DEACTIVATED);
    EXPECT_TRUE(world.room.activeChanged && world.room.deactivatedChanged);
    EXPECT_FALSE(i->IsActive());
}

// i sits in the room between before and after and is put on every side list: the collision tree's
// moved list, because its object has collision events, the pending activations and the pending
// object changes.
TEST_F(InstanceLife, AFreedInstanceLeavesNoListBehind) {
    const int32_t parent = world.AddObject("parent");
    const int32_t object = world.AddObject("o", parent);
    Object_Get(object)->flags |= OBJECT_COLLISION_EVENT;
    CInstance* before = Make(object);
    CInstance* i = new CInstance(0, 0, ++Instance_IdCounter, object, true);
    Run_RoomAddInstance(i);
    CInstance* after = Make(object);
    i->SetPosition(5, 5);
    EXPECT_TRUE(CollisionTree_IsMoved(i));
    Run_PendingActivations.Add(i);
    Run_PendingObjectChanges.Add(i);
    // Deleting must unlink i from all of these, so the neighbours join up, the counts drop back to
    // 2 or 0, and i is not left at the head of the moved list.
    delete i;
    EXPECT_EQ(before->pNext, after);
    EXPECT_EQ(after->pPrev, before);
    EXPECT_EQ(world.room.active.count, 2);
    EXPECT_EQ(Object_Get(object)->ownInstances.count, 2);
    EXPECT_EQ(Object_Get(parent)->instanceCount, 2);
    EXPECT_EQ(Run_PendingActivations.count, 0);
    EXPECT_EQ(Run_PendingObjectChanges.count, 0);
    EXPECT_NE(CollisionTree_FirstMoved(), i);
}

// Placing by depth goes after the last instance (from the back) whose sorted
// depth is not greater; runs of one depth, removals (the last placed one
// too), appends, re-placements and freed instances must all keep that.
TEST_F(InstanceLife, PlacingByDepthFollowsTheWalkFromTheBackWhateverCameBefore) {
    const int32_t object = world.AddObject("o");
    SRoomInstanceList& list = world.room.active;
    std::vector<CInstance*> model;  // the expected order of the list
    std::vector<CInstance*> made;
    // A fixed seed makes every run take the same steps, so a reported step number reproduces.
    std::mt19937 random(5);
    // Mirrors the rule: walk back from the end past entries whose sortedDepth is greater, then
    // insert after the first that is not. With depths 0, 10, 10, placing 3 passes both 10s and
    // lands after 0; placing 10 stops at the last 10 and goes after it.
    auto place = [&](CInstance* i, float depth) {
        i->depth = depth;
        size_t at = model.size();
        while (at > 0 && model[at - 1]->sortedDepth > depth) --at;
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), i);
        list.InsertByDepth(i);
    };
    // Repeated values give runs of equal depth.
    const float depths[] = {0.0f, -5.0f, 10.0f, 10.0f, 3.0f};
    for (int step = 0; step < 3000; ++step) {
        // 0 to 4 create, 5 and 6 remove (5 a random entry, 6 the last) then re-place or append, 7
        // frees, 8 and 9 re-place under the old sortedDepth.
        const unsigned what = random() % 10;
        if (what < 5 || model.empty()) {
            CInstance* i = new CInstance(0, 0, ++Instance_IdCounter, object, true);
            // Entered in the id map as a created instance would be.
            Instance_IdMap.Insert(i->id, i);
            made.push_back(i);
            // Mostly runs of one depth, as instances of one object are made.
            place(i, what < 3 && !model.empty() ? model.back()->depth : depths[random() % 5]);
        } else if (what < 7) {
            const size_t k = what == 5 ? random() % model.size() : model.size() - 1;
            CInstance* i = model[k];
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
            ASSERT_TRUE(list.Remove(i));
            // Append puts the instance at the end whatever its depth, so the list can fall out of
            // order, and later placements must still follow the walk from the back.
            if (random() % 2) place(i, depths[random() % 5]);
            else list.Append(i), model.push_back(i);
        } else if (what < 8) {
            // Freed while listed: the destructor takes it out of the room.
            const size_t k = random() % model.size();
            CInstance* i = model[k];
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
            // Dropped from made so the final loop does not free it a second time.
            made.erase(std::find(made.begin(), made.end(), i));
            delete i;
        } else {
            // Re-placed under the sorted depth it had, as the object change does.
            const size_t k = random() % model.size();
            CInstance* i = model[k];
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
            ASSERT_TRUE(list.Remove(i));
            // Placed under the sortedDepth it had, whatever depth it holds now.
            place(i, i->sortedDepth);
        }
        std::vector<CInstance*> seen;
        for (CInstance* i = list.first; i; i = i->pNext) seen.push_back(i);
        ASSERT_EQ(seen, model) << "step " << step;
    }
    // The list is cleared before the remaining instances are freed; those freed during the steps
    // were already dropped from made.
    list.Clear();
    for (CInstance* i : made) delete i;
}

// A saved game may hold an instance of any object index; freeing one with
// many variables keeps nothing sized by that index (a wild index once cost
// gigabytes at the free).
TEST_F(InstanceLife, FreeingAnInstanceOfAnUnknownObjectKeepsNothingForItsIndex) {
    // Bytes held by glibc's allocator: those in use in ordinary chunks plus those in mmapped
    // blocks.
    const auto held = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Both indexes name no object: a very large one and one just beyond the known range.
    for (const int32_t index : {50000000, world.AddObject("known") + 1000}) {
        auto* i = new CInstance(0, 0, ++Instance_IdCounter, index, true);
        const SValue value = SValue::Real(1);
        // Forty variable slots give the freeing code something to walk.
        for (int32_t k = 0; k < 40; ++k) Variable_SetValue(i, VARIABLE_SLOT_BASE + k, ARRAY_INDEX_NONE, &value);
        const size_t before = held();
        delete i;
        // Freeing may not leave a mebibyte or more held beyond the level just before it.
        EXPECT_LT(held(), before + (1u << 20)) << index;
    }
}

// Deleting an object clears its instance's object pointer, the previous-object pointer of an
// instance changing away from it, and the family count of its parent.
TEST_F(InstanceLife, AnInstanceOutlivingItsObjectForgetsIt) {
    const int32_t parent = world.AddObject("parent");
    const int32_t object = world.AddObject("o", parent);
    const int32_t next = world.AddObject("next");
    CInstance* i = Make(object);
    CInstance* changing = Make(object);
    changing->ChangeObject(next);
    Object_Delete(object);
    EXPECT_EQ(i->pObject, nullptr);
    EXPECT_EQ(changing->pPreviousObject, nullptr);
    EXPECT_EQ(Object_Get(parent)->instanceCount, 0);  // gone from the family up the chain
    // Deleting the target clears the changing instance's object pointer too.
    Object_Delete(next);
    EXPECT_EQ(changing->pObject, nullptr);
    // These last calls carry no expectations; each has to return with the objects gone.
    PerformInstanceEvent(i, i, EVENT_STEP, 0);
    i->FinishObjectChange();
    changing->FinishObjectChange();
}

// Removing a from the shared bucket leaves b findable; after a is inserted again,
// Instance_DestroyAll frees both and empties the map and the object's list, so the test deletes
// neither.
TEST(InstanceIdMap, FindsByIdAcrossSharedBucketsAndFreesEverythingAtShutdown) {
    CInstanceWorld world;
    const int32_t object = world.AddObject("o");
    // 100000 and 100512 share a bucket.
    auto* a = new CInstance(0, 0, 100000, object, true);
    auto* b = new CInstance(0, 0, 100512, object, true);
    Instance_IdMap.Insert(a->id, a);
    Instance_IdMap.Insert(b->id, b);
    EXPECT_EQ(Instance_IdMap.Find(100512), b);
    EXPECT_EQ(Instance_IdMap.Find(100000), a);
    EXPECT_EQ(Instance_IdMap.Find(100001), nullptr);
    Instance_IdMap.Remove(100000);
    EXPECT_EQ(Instance_IdMap.Find(100000), nullptr);
    EXPECT_EQ(Instance_IdMap.Find(100512), b);
    Instance_IdMap.Insert(a->id, a);
    EXPECT_EQ(Instance_IdMap.Count(), 2);
    Instance_DestroyAll();
    EXPECT_EQ(Instance_IdMap.Count(), 0);
    EXPECT_EQ(Object_Get(object)->ownInstances.count, 0);
}

}  // namespace
