// Contacts: Collision events both ways after the step with the right
// instances, sensors at their beginning only, the contact point queries, the
// manifold limit, and collision categories made from Collision events.
#include <cmath>
#include <cstdio>

#include "PhysicsWorldFixture.h"
#include "Object/Object_Event.h"

namespace {

// Each test gets a floor object and a box object; FloorAndBox places one instance of each.
class PhysicsContacts : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        floorObject = world.AddObject("floor");
        boxObject = world.AddObject("box");
    }
    // A wide static floor at y 300 and a box resting just above it.
    void FloorAndBox() {
        // The floor's top is at 290 and the 20-pixel box's bottom is also at 290, so the box
        // starts touching it.
        floor = Box(floorObject, 200.0f, 300.0f, 200.0f, 10.0f, 0.0f);
        box = Box(boxObject, 200.0f, 280.0f, 10.0f, 10.0f, 1.0f);
    }
    // Counts recorded Collision event calls that match this exact self and other pair.
    int32_t Calls(CInstance* self, CInstance* other) {
        int32_t n = 0;
        for (const SEventCall& c : EventCalls())
            if (c.self == self && c.other == other && c.type == EVENT_COLLISION) ++n;
        return n;
    }
    int32_t floorObject = -1, boxObject = -1;
    CInstance *floor = nullptr, *box = nullptr;
};

TEST_F(PhysicsContacts, ARestingBoxRunsTheCollisionEventsBothWaysOncePerFrame) {
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject);
    AddOwnEvent(floorObject, EVENT_COLLISION, boxObject);
    Object_BuildEventLists();
    FloorAndBox();
    // Ten frames let the box settle; clearing the log leaves only the calls of the next single
    // frame.
    Frame(60, 10);
    EventCalls().clear();
    Frame();
    EXPECT_EQ(Calls(box, floor), 1);
    EXPECT_EQ(Calls(floor, box), 1);
    EXPECT_NEAR(box->y, 280.0f, 0.5f) << "resting on the floor";
    EXPECT_EQ(physics->m_contacts.Count(), 0) << "the stack is empty after every update";
}

TEST_F(PhysicsContacts, OneSidedEventsStillMakeBothCollideAndObjectsWithoutEventsPassThrough) {
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject);
    const int32_t ghostObject = world.AddObject("ghost");
    Object_BuildEventLists();
    FloorAndBox();
    CInstance* ghost = Box(ghostObject, 100.0f, 280.0f, 10.0f, 10.0f, 1.0f);
    Frame(60, 60);
    EXPECT_NEAR(box->y, 280.0f, 0.5f);
    // The ghost object has no Collision events, so it gets no category (-1) and a mask of 0, and
    // it falls through the floor.
    EXPECT_GT(ghost->y, 320.0f) << "no category: it falls through the floor";
    EXPECT_EQ(ghost->pPhysicsObject->m_category, -1);
    EXPECT_EQ(PhysicsFixture_FilterOf(BodyOf(ghost)->GetFixtureList())->mask, 0u);
    EXPECT_GT(Calls(box, floor), 0);
    // Only the box's object has the event, yet the box still rests, so one side having the event
    // is enough for both to collide.
    EXPECT_EQ(Calls(floor, box), 0) << "the floor's object has no such event";
}

TEST_F(PhysicsContacts, FixturesOfOnePositiveGroupCollideWithoutEventsAndNegativeGroupsNever) {
    Object_BuildEventLists();
    struct Case {
        int group;
        bool rests;
    };
    // A positive group 3 makes the pair collide even with no events; group -3 makes it never
    // collide.
    for (const Case& c : {Case{3, true}, Case{-3, false}}) {
        MakeWorld(60, 0.1f);
        CInstance* ground = world.Create(floorObject, 200.0f, 300.0f);
        CInstance* crate = world.Create(boxObject, 200.0f, 280.0f);
        const int32_t g = BoxDefinition(200.0f, 10.0f, 0.0f), k = BoxDefinition(10.0f, 10.0f, 1.0f);
        for (int32_t def : {g, k})
            CallBuiltinNamed("physics_fixture_set_collision_group", {SValue::Real(def), SValue::Real(c.group)});
        Bind(g, ground);
        Bind(k, crate);
        Frame(60, 60);
        // A resting crate stays above 290; one that passes through falls below.
        EXPECT_EQ(crate->y < 290.0f, c.rests) << "group " << c.group;
    }
}

TEST_F(PhysicsContacts, ASensorIsRecordedOnlyWhenTheContactBegins) {
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject);
    Object_BuildEventLists();
    floor = world.Create(floorObject, 200.0f, 300.0f);
    const int32_t zone = BoxDefinition(200.0f, 50.0f, 0.0f);
    CallBuiltinNamed("physics_fixture_set_sensor", {SValue::Real(zone), SValue::Real(1)});
    Bind(zone, floor);
    box = Box(boxObject, 200.0f, 200.0f, 10.0f, 10.0f, 1.0f);
    // The box falls through the sensor over many frames, yet only one call is recorded, at the
    // start of the contact.
    Frame(60, 120);
    EXPECT_EQ(Calls(box, floor), 1);
    EXPECT_GT(box->y, 350.0f) << "sensors do not stop bodies";
}

// Holds what ReadContact last saw. points -1 means it never ran, and pastLastFound starts true so
// the test fails unless the routine cleared it.
struct SContactSeen {
    int32_t points = -1;
    std::vector<b2Vec2> found;
    bool pastLastFound = true;
};
SContactSeen s_seen;

// The event routine records the call, reads the contact point count for self, and collects every
// point it can get. It then asks for index == count and normal -1, both of which must fail.
void ReadContact(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    const CPhysicsWorld* w = Physics_CurrentWorld();
    s_seen.points = w->GetContactPointCount(self);
    s_seen.found.clear();
    float x = 0.0f, y = 0.0f;
    for (int32_t n = 0; n < s_seen.points; ++n)
        if (w->GetContactPoint(self, n, &x, &y)) s_seen.found.emplace_back(x, y);
    s_seen.pastLastFound = w->GetContactPoint(self, s_seen.points, &x, &y) || w->GetContactNormal(self, -1, &x, &y);
}

TEST_F(PhysicsContacts, ContactPointsSpanEveryManifoldOfTheFrame) {
    // Routine 1 is set to ReadContact, and the box's Collision event is bound to it.
    EventRecorder_SetRoutine(1, ReadContact);
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject, 1);
    Object_BuildEventLists();
    MakeWorld(120, 0.1f);  // two steps a frame: two manifolds of two points
    FloorAndBox();
    Frame(60, 10);
    s_seen = SContactSeen{};
    Frame();
    // Two steps with two points each give 4 points.
    EXPECT_EQ(s_seen.points, 4);
    ASSERT_EQ(s_seen.found.size(), 4u);
    for (const b2Vec2& p : s_seen.found) {
        // The points are in pixels on the box's lower face: y near 290 and x near 190 or 210.
        EXPECT_NEAR(p.y, 290.0f, 1.0f) << "pixels, on the box's lower face";
        EXPECT_NEAR(std::fabs(p.x - 200.0f), 10.0f, 1.0f);
    }
    EXPECT_FALSE(s_seen.pastLastFound);
    // Outside the event, no contact points are available for the box.
    EXPECT_EQ(physics->GetContactPointCount(box), 0) << "nothing outside the event";
}

// Ten steps a frame can give up to ten manifolds for the pair; going past eight logs the warning,
// and the event still runs.
TEST_F(PhysicsContacts, AtMostEightManifoldsAPairAndFrameWithAWarning) {
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject);
    Object_BuildEventLists();
    MakeWorld(600, 0.1f);  // ten steps a frame
    FloorAndBox();
    Frame(60, 5);
    LogLines log;
    Frame();
    EXPECT_GE(log.Count("WARNING: Too many manifolds in collision"), 1);
    EXPECT_EQ(Calls(box, floor) > 0, true);
}

TEST_F(PhysicsContacts, ChildrenWithTheirParentsPairsShareItsCategoryAndTheThirtyThirdIsRefused) {
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    AddOwnEvent(parent, EVENT_COLLISION, floorObject);
    // The child takes the parent's Collision event, which puts it in the parent's category.
    Object_Get(child)->InheritEvents();
    std::vector<int32_t> loners;
    // Each of the 31 loners collides only with itself, so each needs a category of its own.
    for (int i = 0; i < 31; ++i) {
        char name[16];
        snprintf(name, sizeof name, "o%d", i);
        loners.push_back(world.AddObject(name));
        AddOwnEvent(loners.back(), EVENT_COLLISION, loners.back());
    }
    Object_BuildEventLists();
    CInstance* p = Box(parent, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f);
    CInstance* c = Box(child, 50.0f, 0.0f, 5.0f, 5.0f, 1.0f);
    EXPECT_GE(p->pPhysicsObject->m_category, 0);
    EXPECT_EQ(c->pPhysicsObject->m_category, p->pPhysicsObject->m_category);
    CInstance* f = Box(floorObject, 0.0f, 100.0f, 50.0f, 5.0f, 0.0f);
    EXPECT_NE(f->pPhysicsObject->m_category, p->pPhysicsObject->m_category);
    const uint64_t parentBits = physics->m_categories[p->pPhysicsObject->m_category].bits;
    // The floor's mask includes the parent's bits, so the floor collides with the parent even
    // though only the parent has the event.
    EXPECT_NE(physics->m_categories[f->pPhysicsObject->m_category].mask & parentBits, 0u);

    // Parent and floor hold 2 entries; 30 loners fill the table, the 31st is refused.
    for (size_t i = 0; i < loners.size(); ++i) {
        Code_Error_Reset();
        // The loners are placed 20 pixels apart so none of them overlap.
        CInstance* i1 = Box(loners[i], 100.0f + i * 20, 0.0f, 5.0f, 5.0f, 1.0f);
        if (i < 30) {
            EXPECT_GE(i1->pPhysicsObject->m_category, 0) << i;
        } else {
            EXPECT_EQ(i1->pPhysicsObject->m_category, -1);
            // The refusal message names the object that could not get a category.
            EXPECT_NE(LastError().find("Unable to assign a collision category for object o30.\nConsider using parenting "
                                       "to reduce collision overheads where possible."),
                      std::string::npos)
                << LastError();
        }
    }
}

TEST_F(PhysicsContacts, RecordsOfAFixtureRemovedBeforeDispatchAreSkipped) {
    AddOwnEvent(boxObject, EVENT_COLLISION, floorObject);
    Object_BuildEventLists();
    FloorAndBox();
    Frame(60, 10);
    EventCalls().clear();
    // The step records the contact; removing the box's fixture first forgets it.
    physics->m_paused = false;
    b2Fixture* fixture = BodyOf(box)->GetFixtureList();
    // Stepping the kit world directly records contacts without dispatching them; m_paused is
    // cleared first.
    physics->m_pWorld->Step(1.0f / 60, 10, 10);
    ASSERT_GT(physics->m_contacts.Count(), 0);
    EXPECT_TRUE(box->pPhysicsObject->RemoveFixture(0));
    EXPECT_EQ(box->pPhysicsObject->FindFixture(0), nullptr);
    (void)fixture;
    // Dispatch must skip the recorded contact of the removed fixture, so no event runs.
    physics->DispatchContacts();
    EXPECT_EQ(Calls(box, floor), 0);
}

}  // namespace
