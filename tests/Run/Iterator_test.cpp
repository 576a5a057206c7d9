// The instance iterator: what each target value names, and the instances of
// an object target whose object or activation changed during the step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Command.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Lists.h"

namespace {

std::vector<CInstance*> Visit(int32_t target, CInstance* self, CInstance* other) {
    std::vector<CInstance*> out;
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) out.push_back(i);
    return out;
}

class InstanceIterator : public testing::Test {
protected:
    void SetUp() override {
        parent = world.AddObject("parent");
        child = world.AddObject("child", parent);
        lone = world.AddObject("lone");
        p1 = world.Create(parent);
        c1 = world.Create(child);
        p2 = world.Create(parent);
        l1 = world.Create(lone);
    }
    CInstanceWorld world;
    int32_t parent = -1, child = -1, lone = -1;
    CInstance *p1 = nullptr, *c1 = nullptr, *p2 = nullptr, *l1 = nullptr;
};

using List = std::vector<CInstance*>;

TEST_F(InstanceIterator, TargetsNameTheirInstances) {
    CInstance* gone = world.Create(lone);
    const int32_t goneId = gone->id;
    world.room.active.Remove(gone);
    gone->pObject->RemoveInstance(gone);
    Instance_IdMap.Remove(goneId);

    struct Case {
        const char* what;
        int32_t target;
        List expected;
    };
    const Case cases[] = {
        {"self", -1, {c1}},
        {"other", -2, {l1}},
        {"all", -3, {p1, c1, p2, l1}},
        {"object and descendants, in the order added", parent, {p1, c1, p2}},
        {"child object", child, {c1}},
        {"instance id", p2->id, {p2}},
        {"noone", -4, {}},
        {"other special value", -7, {}},
        {"object index without object", 999, {}},
        {"id of an instance that no longer exists", goneId, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Visit(c.target, c1, l1), c.expected) << c.what;
}

TEST_F(InstanceIterator, DestroyedAndDeactivatedInstancesAreStillReturned) {
    CInstanceWorld::Destroy(p1);
    CInstanceWorld::Deactivate(c1);
    EXPECT_EQ(Visit(parent, nullptr, nullptr), (List{p1, c1, p2}));
    EXPECT_EQ(Visit(c1->id, nullptr, nullptr), (List{c1}));
}

TEST_F(InstanceIterator, ObjectChangesOfThisStepAreFoundBeforeTheFlush) {
    l1->ChangeObject(parent);  // lone -> parent, still in lone's lists
    EXPECT_EQ(Visit(parent, nullptr, nullptr), (List{p1, c1, p2, l1}));
    EXPECT_EQ(Visit(lone, nullptr, nullptr), (List{l1}));  // through the family list
    // The change list matches the object index exactly: no descendants.
    EXPECT_EQ(Visit(child, nullptr, nullptr), (List{c1}));
}

TEST_F(InstanceIterator, ActivationsOfThisStepFollowTheFamilyList) {
    CInstance* woken = world.Loose(lone);
    Run_PendingActivations.Add(woken);
    Run_PendingActivations.Add(p1);  // another object's: not matched by lone
    EXPECT_EQ(Visit(lone, nullptr, nullptr), (List{l1, woken}));

    // An object with no instances in its lists still finds its pending ones.
    const int32_t empty = world.AddObject("empty");
    CInstance* changed = world.Loose(lone);
    changed->ChangeObject(empty);
    CInstance* activated = world.Loose(empty);
    Run_PendingActivations.Add(activated);
    EXPECT_EQ(Visit(empty, nullptr, nullptr), (List{changed, activated}));
}

// An instance waiting in a pending list of the step and also found another way
// (its family list, the other pending list, an earlier entry) is given once,
// at its first place, and instance_number counts it once.
TEST_F(InstanceIterator, EachInstanceIsGivenOnceWhateverListsItWaitsIn) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t target;
        List expected;
    };
    CInstance* woken = world.Loose(lone);
    CInstance* moved = world.Loose(lone);
    const Case cases[] = {
        {"in the family list and the activation list", [&] { Run_PendingActivations.Add(p1); }, parent, {p1, c1, p2}},
        {"twice in the activation list",
         [&] {
             Run_PendingActivations.Add(woken);
             Run_PendingActivations.Add(woken);
         },
         lone, {l1, woken}},
        {"in the object-change list and the activation list",
         [&] {
             moved->ChangeObject(parent);
             Run_PendingActivations.Add(moved);
         },
         parent, {p1, c1, p2, moved}},
        {"changed from a descendant to the object itself", [&] { c1->ChangeObject(parent); }, parent, {p1, c1, p2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run_PendingActivations.Clear();
        Run_PendingObjectChanges.Clear();
        c.arrange();
        EXPECT_EQ(Visit(c.target, nullptr, nullptr), c.expected);
        EXPECT_EQ(Command_InstanceNumber(nullptr, nullptr, c.target), int32_t(c.expected.size()));
    }
    Run_PendingActivations.Clear();
    Run_PendingObjectChanges.Clear();
}

}  // namespace
