// The collision event pass: pairs found once, events in order, solids sent
// back, and which instances search again in the next pass.
#include <gtest/gtest.h>

#include "CollisionSprites.h"
#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Collision.h"
#include "Run/Run_State.h"

namespace {

class CollisionPass : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // The collision switches are globals that outlive a test, so each test starts from known
        // values; TearDown turns the tree back on.
        g_UseCollisionTree = true;
        g_BoxRounding = true;
        CollisionTree_AllInstances = false;
        EventRecorder_Install();
        CollisionTree_Reset();
    }
    void TearDown() override {
        CollisionTree_Reset();
        g_UseCollisionTree = true;
        EventRecorder_Remove();
        ResetErrorRoad();
    }
    // Objects a and b with Collision events for each other.
    void MakeMutual(int32_t sprite = kSprBox) {
        a = CollisionObject(sprite);
        b = CollisionObject(sprite);
        // A Collision event's subtype is the other object's index, so a reacts to b and b reacts
        // to a.
        AddOwnEvent(a, EVENT_COLLISION, b);
        AddOwnEvent(b, EVENT_COLLISION, a);
        Object_BuildEventLists();
    }
    CInstance* Place(int32_t object, float x, float y) {
        CInstance* i = world.Create(object, x, y);
        // Instances are not added to the collision tree by Create, so each one is added here by
        // hand. The tests that turn the tree off call world.Create directly.
        CollisionTree_AddInstance(i);
        return i;
    }
    size_t CallsOf(CInstance* self) const {
        size_t n = 0;
        for (const SEventCall& c : EventCalls()) n += c.self == self;
        return n;
    }

    CInstanceWorld world;
    CCollisionSprites sprites;
    int32_t a = -1, b = -1;
};

TEST_F(CollisionPass, OnePairBothEventsInOrderWithAndWithoutTheTree) {
    for (bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree" : "object pairs");
        g_UseCollisionTree = tree;
        // Calls from the tree pass are cleared, and fresh objects are made by MakeMutual, so the
        // second pass is counted on its own.
        EventCalls().clear();
        MakeMutual();
        CInstance* x = Place(a, 100, 100);
        CInstance* y = Place(b, 110, 100);
        HandleCollision();
        ASSERT_EQ(EventCalls().size(), 2u);
        // Whichever searched first is the pair's first instance; its event runs first.
        const SEventCall& first = EventCalls()[0];
        const SEventCall& second = EventCalls()[1];
        EXPECT_EQ(first.other, second.self);
        EXPECT_EQ(second.other, first.self);
        EXPECT_EQ(first.type, EVENT_COLLISION);
        EXPECT_EQ(first.subtype, first.other->objectIndex);
        EXPECT_EQ(CallsOf(x), 1u);
        EXPECT_EQ(CallsOf(y), 1u);
        CInstanceWorld::Destroy(x);
        CInstanceWorld::Destroy(y);
        // The tree is emptied between modes, so the object-pair pass does not see entries from the
        // tree pass.
        CollisionTree_Reset();
    }
}

TEST_F(CollisionPass, InstancesOfOneObjectMeetOncePerPairWithoutTheTree) {
    g_UseCollisionTree = false;
    a = CollisionObject(kSprBox);
    AddOwnEvent(a, EVENT_COLLISION, a);
    Object_BuildEventLists();
    CInstance* x = world.Create(a, 100, 100);
    CInstance* y = world.Create(a, 105, 100);
    HandleCollision();
    // Two instances of one object meet once as a pair, so each gets exactly one call, not one per
    // direction.
    EXPECT_EQ(CallsOf(x), 1u);
    EXPECT_EQ(CallsOf(y), 1u);
}

void DestroyOther(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    CInstanceWorld::Destroy(other);
}

TEST_F(CollisionPass, AnInstanceDestroyedByAnEarlierPairMeetsNoOne) {
    MakeMutual();
    EventRecorder_SetRoutine(1, DestroyOther);
    // a's Collision event with b is bound to routine 1 instead, so the first pair's a-event
    // destroys its other.
    AddOwnEvent(a, EVENT_COLLISION, b, 1);
    CInstance* killer = Place(a, 100, 100);
    CInstance* victim = Place(b, 105, 100);
    CInstance* witness = Place(a, 110, 100);
    HandleCollision();
    EXPECT_TRUE(victim->IsDeleted());
    // The first pair's a-event destroys the victim; the victim's own event of
    // that pair still runs, but no later pair with it does.
    EXPECT_EQ(CallsOf(victim), 1u);
    // The witness overlaps the victim too, yet only one of killer and witness gets a call, because
    // the victim is already deleted when the later pair comes up.
    EXPECT_EQ(CallsOf(killer) + CallsOf(witness), 1u);
}

TEST_F(CollisionPass, SolidsGoBackToWhereTheyStoodBeforeTheirEvents) {
    MakeMutual();
    Object_Get(a)->flags |= OBJECT_SOLID;
    CInstance* mover = Place(a, 100, 100);
    CInstance* wall = Place(b, 120, 100);
    mover->xprevious = 100;
    // With xprevious 100 and horizontal speed 8, the move to 108 stands for one step of motion
    // that now overlaps the wall at 120.
    mover->SetHSpeed(8);
    mover->SetPosition(108, 100);  // one step of motion, now overlapping the wall
    HandleCollision();
    ASSERT_EQ(EventCalls().size(), 2u);
    // Back before the events, moved again after them, and back once more as
    // the second move overlaps again.
    EXPECT_EQ(mover->x, 100);
    EXPECT_EQ(wall->x, 120);
}

TEST_F(CollisionPass, TheSecondInstanceOfACollisionSearchesAgainNextPass) {
    MakeMutual();
    CInstance* x = Place(a, 100, 100);
    CInstance* y = Place(b, 105, 100);
    HandleCollision();
    ASSERT_EQ(EventCalls().size(), 2u);
    // Nothing moved; one of the two is back on the list and finds the other.
    EXPECT_TRUE(CollisionTree_IsInEventList(x) || CollisionTree_IsInEventList(y));
    HandleCollision();
    // Calls are not cleared between the passes, so 4 means the second pass raised the same two
    // events again.
    EXPECT_EQ(EventCalls().size(), 4u);
}

TEST_F(CollisionPass, AnimatedPreciseInstancesKeepSearchingStaticOnesDoNot) {
    a = CollisionObject(kSprAnimated);
    b = CollisionObject(kSprHalf);
    AddOwnEvent(a, EVENT_COLLISION, a);
    AddOwnEvent(b, EVENT_COLLISION, b);
    Object_BuildEventLists();
    CInstance* animated = Place(a, 100, 100);
    // Each object only collides with itself, and still stands alone, so the pass raises no event.
    // Only staying in the event list tells the two cases apart.
    CInstance* still = Place(b, 300, 300);
    HandleCollision();
    EXPECT_TRUE(CollisionTree_IsInEventList(animated));
    EXPECT_FALSE(CollisionTree_IsInEventList(still));
}

TEST_F(CollisionPass, DeactivatedAndDeletedInstancesRaiseNoEvents) {
    MakeMutual();
    Place(a, 100, 100);
    CInstance* asleep = Place(b, 105, 100);
    // Only the deactivated instance is in contact with a, and no event is raised for either side.
    CInstanceWorld::Deactivate(asleep);
    HandleCollision();
    EXPECT_TRUE(EventCalls().empty());
}

void CreateOne(CInstance* self, CInstance* other);
CInstanceWorld* s_world = nullptr;
int32_t s_spawnObject = -1;
CInstance* s_spawned = nullptr;
void CreateOne(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    // Spawns once only, so that later calls of the routine, in this pass or the next, add no
    // further instances.
    if (!s_spawned) {
        s_spawned = s_world->Create(s_spawnObject, self->x, self->y);
        CollisionTree_AddInstance(s_spawned);
    }
}

TEST_F(CollisionPass, InstancesMadeByCollisionEventsSearchInTheNextPass) {
    MakeMutual();
    EventRecorder_SetRoutine(1, CreateOne);
    AddOwnEvent(a, EVENT_COLLISION, b, 1);
    s_world = &world;
    s_spawnObject = b;
    s_spawned = nullptr;
    Place(a, 100, 100);
    Place(b, 105, 100);
    HandleCollision();
    ASSERT_NE(s_spawned, nullptr);
    // The instance made during the pass raises and receives no event in it, but it is on the event
    // list and searches in the next pass.
    EXPECT_EQ(CallsOf(s_spawned), 0u);
    EXPECT_TRUE(CollisionTree_IsInEventList(s_spawned));
    HandleCollision();
    EXPECT_GE(CallsOf(s_spawned), 1u);
}

}  // namespace
