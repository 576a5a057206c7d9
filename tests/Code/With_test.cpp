// With-statements as compiled code drives them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Code/Code_With.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Lists.h"

namespace {

// One pass of the body, with the self and other the iterator set for it.
struct Visit {
    CInstance* self;
    CInstance* other;
};

// Each test starts with two loose instances as the caller's self and other, which RunWith drives
// through the iterator and checks afterwards.
struct WithTest : testing::Test {
    CInstanceWorld world;
    CInstance* self = nullptr;
    CInstance* other = nullptr;

    void SetUp() override {
        self = world.Loose();
        other = world.Loose();
    }

    // Runs "with (target) body" the way compiled code does; returns the visits.
    std::vector<Visit> RunWith(int target, void (*body)(CInstance* self) = nullptr) {
        std::vector<Visit> visits;
        SWithIterator with;
        // A result above zero means Begin has put the first instance in self and the body runs at
        // least once; Next returns false after the last.
        if (with.Begin(&self, &other, target) > 0) {
            do {
                visits.push_back({self, other});
                if (body) body(self);
            } while (with.Next(&self, &other));
        }
        // End is called whether or not Begin selected anything; the tests then expect self and
        // other to be the caller's again.
        with.End(&self, &other);
        return visits;
    }

    std::vector<CInstance*> Selves(const std::vector<Visit>& visits) {
        std::vector<CInstance*> result;
        for (const Visit& v : visits) result.push_back(v.self);
        return result;
    }
};

TEST_F(WithTest, AllVisitsTheRoomInReverseWithTheCallerAsOther) {
    int32_t object = world.AddObject("obj_a");
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    CInstance* c = world.Create(object);
    CInstance* caller = self;
    CInstance* callerOther = other;
    // Target -3 visits every room instance newest first, with other set to the caller in each
    // body.
    std::vector<Visit> visits = RunWith(-3);
    EXPECT_EQ(Selves(visits), (std::vector<CInstance*>{c, b, a}));
    for (const Visit& v : visits) EXPECT_EQ(v.other, caller);
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, callerOther);
}

TEST_F(WithTest, TargetsThatSelectOneInstanceOrNone) {
    int32_t object = world.AddObject("obj_a");
    CInstance* a = world.Create(object);
    CInstance* caller = self;
    CInstance* callerOther = other;
    struct Case {
        int target;
        std::vector<CInstance*> selves;
        CInstance* otherDuringBody;
    };
    // Here -1 and -6 select the caller, -2 the caller's other, and an instance id that instance;
    // other negative targets, unknown ids and unused object indices select nothing, and when
    // anything is selected other is the caller.
    const std::vector<Case> cases = {
        {-1, {caller}, caller},       {-6, {caller}, caller},     {-2, {callerOther}, caller},
        {-4, {}, nullptr},            {-5, {}, nullptr},          {-7, {}, nullptr},
        {-8, {}, nullptr},            {-100, {}, nullptr},        {a->id, {a}, caller},
        {a->id + 1000, {}, nullptr},  {object + 50, {}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Visit> visits = RunWith(c.target);
        EXPECT_EQ(Selves(visits), c.selves) << "target " << c.target;
        for (const Visit& v : visits) EXPECT_EQ(v.other, c.otherDuringBody) << "target " << c.target;
        EXPECT_EQ(self, caller) << "target " << c.target;
        EXPECT_EQ(other, callerOther) << "target " << c.target;
    }
    SWithIterator with;
    // Both targets run no body, yet Begin returns -1 for one and 0 for the other; Next after
    // either still returns false.
    EXPECT_EQ(with.Begin(&self, &other, -4), -1);
    EXPECT_EQ(with.Begin(&self, &other, -9), 0);
    EXPECT_FALSE(with.Next(&self, &other));
    with.End(&self, &other);
}

// Meeting p1 a second time moves its link to the end instead of adding it twice, so the list is
// c1, p2, changed, p1, visited from the end.
TEST_F(WithTest, ObjectTargetCoversDescendantsAndPendingInstancesOnce) {
    int32_t parent = world.AddObject("obj_parent");
    int32_t child = world.AddObject("obj_child", parent);
    int32_t unrelated = world.AddObject("obj_other");
    CInstance* p1 = world.Create(parent);
    CInstance* c1 = world.Create(child);
    CInstance* p2 = world.Create(parent);
    world.Create(unrelated);
    // Changed into the parent during this step phase, not yet in its list.
    CInstance* changed = world.Create(unrelated);
    changed->objectIndex = parent;
    Run_PendingObjectChanges.Add(changed);
    // Listed both in the parent's list and in a pending list: visited once.
    Run_PendingActivations.Add(p1);
    // A pending instance of the child is not taken for the parent.
    CInstance* pendingChild = world.Loose(child);
    Run_PendingActivations.Add(pendingChild);

    // Collection order p1, c1, p2, changed, then p1 again moves to the end.
    EXPECT_EQ(Selves(RunWith(parent)), (std::vector<CInstance*>{p1, changed, p2, c1}));
    // The pending child instance is collected after c1, so it is visited first.
    EXPECT_EQ(Selves(RunWith(child)), (std::vector<CInstance*>{pendingChild, c1}));
    // Every link is left empty for the next collection.
    for (CInstance* i : {p1, c1, p2, changed, pendingChild}) EXPECT_EQ(i->withLink.list, nullptr);
}

// Destroyed and deactivated instances are skipped by the room-wide target, by the object target
// and by their own ids.
TEST_F(WithTest, InactiveInstancesAreNotSelected) {
    int32_t object = world.AddObject("obj_a");
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    CInstance* c = world.Create(object);
    CInstanceWorld::Destroy(a);
    CInstanceWorld::Deactivate(c);
    EXPECT_EQ(Selves(RunWith(-3)), (std::vector<CInstance*>{b}));
    EXPECT_EQ(Selves(RunWith(object)), (std::vector<CInstance*>{b}));
    EXPECT_TRUE(RunWith(c->id).empty());
    EXPECT_TRUE(RunWith(a->id).empty());
}

// The statics let the lambda below capture nothing, so it converts to the plain function pointer
// RunWith takes.
TEST_F(WithTest, SnapshotIsFixedWhenTheStatementBegins) {
    int32_t object = world.AddObject("obj_a");
    static CInstance* s_next;
    static CInstanceWorld* s_world;
    static int32_t s_object;
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    CInstance* c = world.Create(object);
    s_next = b;
    s_world = &world;
    s_object = object;
    // The body destroys the instance visited next and creates a new one.
    std::vector<Visit> visits = RunWith(object, [](CInstance* current) {
        // Except while visiting b, the body destroys b and creates an instance; b is still visited
        // and no new instance is, since the list was fixed at Begin.
        if (current != s_next) {
            CInstanceWorld::Destroy(s_next);
            s_world->Create(s_object);
        }
    });
    EXPECT_EQ(Selves(visits), (std::vector<CInstance*>{c, b, a}));
}

// The throw skips Next and End, yet self and other are the caller's after the catch, so leaving
// the iterator's scope restores them.
TEST_F(WithTest, SelfAndOtherComeBackWhenAnErrorUnwindsTheBody) {
    int32_t object = world.AddObject("obj_a");
    world.Create(object);
    world.Create(object);
    CInstance* caller = self;
    CInstance* callerOther = other;
    try {
        SWithIterator with;
        if (with.Begin(&self, &other, object) > 0) {
            do {
                throw std::runtime_error("script exception");
            } while (with.Next(&self, &other));
        }
        with.End(&self, &other);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, callerOther);
}

TEST_F(WithTest, NextAfterTheLastInstanceKeepsReturningFalse) {
    int32_t object = world.AddObject("obj_a");
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    CInstance* c = world.Create(object);
    SWithIterator with;
    ASSERT_EQ(with.Begin(&self, &other, -3), 3);
    EXPECT_EQ(self, c);
    EXPECT_TRUE(with.Next(&self, &other));
    EXPECT_EQ(self, b);
    EXPECT_TRUE(with.Next(&self, &other));
    EXPECT_EQ(self, a);
    // A further Next after the end is harmless and still returns false.
    EXPECT_FALSE(with.Next(&self, &other));
    EXPECT_FALSE(with.Next(&self, &other));
    EXPECT_EQ(self, a) << "self keeps the last instance visited";
    with.End(&self, &other);
}

}  // namespace
