// Bodies of instances: the setters behind phy_*, forces and impulses, mass
// data, fixtures by id, overlap tests and the body built-ins' check order.
#include <cmath>
#include <limits>

#include "PhysicsWorldFixture.h"

namespace {

// Each test gets one object named "body" to create instances from, plus a helper that calls
// built-ins with real arguments.
class PhysicsBodies : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        object = world.AddObject("body");
    }
    // Wraps each double as a real SValue and calls the named built-in with an optional self. A
    // non-real result becomes -999, which no tested failure code uses, so it stays apart from real
    // results such as -1 or 0.
    double Call(const char* name, std::initializer_list<double> args, CInstance* self = nullptr) {
        std::vector<SValue> values;
        for (double a : args) values.push_back(SValue::Real(a));
        const SValue r = CallBuiltinNamed(name, values, self);
        return r.Kind() == VALUE_REAL ? r.real : -999.0;
    }
    int32_t object = -1;
};

// Zero linear velocity and any angular velocity leave a static body static; only a non-zero linear
// velocity turns it kinematic. Moving 0.5 m/s for a second is 0.5 m, which is 5 pixels here (a
// 10-pixel box is 1 metre), so x goes from 50 to 55.
TEST_F(PhysicsBodies, AStaticBodyGivenVelocityBecomesKinematic) {
    CInstance* wall = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 0.0f);
    wall->pPhysicsObject->SetLinearVelocity(0.0f, 0.0f);
    EXPECT_EQ(BodyOf(wall)->GetType(), b2_staticBody);
    wall->pPhysicsObject->SetAngularVelocity(90.0f);
    EXPECT_EQ(BodyOf(wall)->GetType(), b2_staticBody) << "turning does not";
    wall->pPhysicsObject->SetLinearVelocity(0.5f, 0.0f);
    EXPECT_EQ(BodyOf(wall)->GetType(), b2_kinematicBody);
    Frame(60, 60);
    EXPECT_NEAR(wall->x, 55.0f, 0.01f) << "half a metre a second for a second";
}

TEST_F(PhysicsBodies, ForcesActOnlyOnDynamicBodiesAndWakeThem) {
    physics->SetGravity(0.0f, 0.0f);
    CInstance* wall = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 0.0f);
    CInstance* ball = Box(object, 150.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    BodyOf(ball)->SetAwake(false);
    // The force is applied to the static wall, whose velocity must stay 0 (checked below).
    Call("physics_apply_force", {50, 50, 100, 0}, wall);
    Call("physics_apply_impulse", {150, 50, 1, 0}, ball);
    EXPECT_TRUE(BodyOf(ball)->IsAwake());
    const float mass = BodyOf(ball)->GetMass();
    // An impulse of 1 gives a velocity change of 1 / mass; the 1 x 1 metre box at density 1 has
    // mass 1.
    EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().x, 1.0f / mass, 1e-5f);
    EXPECT_EQ(BodyOf(wall)->GetLinearVelocity().x, 0.0f);

    // A local impulse turns with the body.
    BodyOf(ball)->SetLinearVelocity(b2Vec2(0, 0));
    // After a quarter turn, a local impulse along x comes out along world y, so x stays 0 and y
    // gets 1 / mass.
    BodyOf(ball)->SetTransform(BodyOf(ball)->GetPosition(), b2_pi / 2);
    Call("physics_apply_local_impulse", {0, 0, 1, 0}, ball);
    EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().y, 1.0f / mass, 1e-5f);

    // A force acts during the next update's steps and is cleared after them.
    BodyOf(ball)->SetLinearVelocity(b2Vec2(0, 0));
    // With gravity off, a force of 60 along y over one 1/60 s step gives 60 / mass / 60 = 1 for
    // mass 1. The second frame must leave that unchanged, which shows the force was cleared after
    // the first update.
    Call("physics_apply_force", {150, 50, 0, 60}, ball);
    Frame();
    EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().y, 60.0f / mass / 60.0f, 1e-4f);
    Frame();
    EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().y, 60.0f / mass / 60.0f, 1e-4f);

    // Sets mass 3, centre (0, 0) and inertia 2, so the angular impulse of 4 below gives 4 / 2 = 2.
    Call("physics_mass_properties", {3, 0, 0, 2}, ball);
    EXPECT_FLOAT_EQ(BodyOf(ball)->GetMass(), 3.0f);
    Call("physics_apply_angular_impulse", {4}, ball);
    EXPECT_NEAR(BodyOf(ball)->GetAngularVelocity(), 2.0f, 1e-5f);
}

TEST_F(PhysicsBodies, FixtureIdsAreNotReusedAndRemovedOnesReadZero) {
    CInstance* body = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CallBuiltinNamed("physics_set_friction", {SValue::Real(0), SValue::Real(0.7)}, body);
    EXPECT_NEAR(Call("physics_get_friction", {0}, body), 0.7, 1e-6);
    Call("physics_set_density", {0, 4}, body);
    EXPECT_EQ(Call("physics_get_density", {0}, body), 4.0);
    // Density 4 on a 1 x 1 metre box gives mass 4 x 1 = 4.
    EXPECT_NEAR(BodyOf(body)->GetMass(), 4.0f, 1e-4f) << "a 1 x 1 metre box";
    Call("physics_set_restitution", {0, 0.25}, body);
    EXPECT_EQ(Call("physics_get_restitution", {0}, body), 0.25);

    // Removing fixture 0 returns 1, removing it again returns 0, and passing the index of an
    // object with no instances returns -1.
    EXPECT_EQ(Call("physics_remove_fixture", {double(body->id), 0}), 1.0);
    EXPECT_EQ(Call("physics_remove_fixture", {double(body->id), 0}), 0.0);
    EXPECT_EQ(Call("physics_remove_fixture", {double(world.AddObject("none")), 0}), -1.0);
    // Getters on a removed fixture id read 0.
    EXPECT_EQ(Call("physics_get_friction", {0}, body), 0.0);
    // Binding a new fixture after the removal returns id 1, not the freed 0.
    EXPECT_EQ(Bind(BoxDefinition(5.0f, 5.0f, 1.0f), body), 1.0);
}

TEST_F(PhysicsBodies, OverlapIsTestedWithTheBodyPlacedAsAsked) {
    CInstance* a = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CInstance* b = Box(world.AddObject("other"), 100.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    // The arguments are x, y, angle and object; with -1 the body placed at its own position
    // overlaps.
    EXPECT_EQ(Call("physics_test_overlap", {50, 50, 0, -1}, a), 1.0) << "itself at its own place";
    EXPECT_EQ(Call("physics_test_overlap", {50, 50, 0, double(b->id)}, a), 0.0);
    EXPECT_EQ(Call("physics_test_overlap", {95, 50, 45, double(b->id)}, a), 1.0);
    CInstanceWorld::Destroy(b);
    // Once b is destroyed, the same placement that overlapped it now reports 0.
    EXPECT_EQ(Call("physics_test_overlap", {95, 50, 45, double(b->id)}, a), 0.0) << "destroyed instances are skipped";
}

// Each body built-in checks the instance first, then (most of them) the world.
TEST_F(PhysicsBodies, BodyBuiltinsCheckTheInstanceThenTheWorld) {
    // For each built-in: how many zero arguments to pass, whether a body instance with no world
    // should report the world error, and the result expected when the instance check fails.
    struct Case {
        const char* name;
        int args;
        bool needsWorld;
        double failure;  // result when a check fails, -999 none
    };
    const Case cases[] = {
        {"physics_mass_properties", 4, true, -999},  {"physics_apply_force", 4, true, -999},
        {"physics_apply_impulse", 4, true, -999},    {"physics_apply_local_force", 4, true, -999},
        {"physics_apply_local_impulse", 4, true, -999}, {"physics_apply_torque", 1, false, -999},
        {"physics_apply_angular_impulse", 1, true, -999}, {"physics_get_friction", 1, false, -1},
        {"physics_get_density", 1, false, -1},       {"physics_get_restitution", 1, false, -1},
        {"physics_set_friction", 2, false, 0},       {"physics_set_density", 2, false, 0},
        {"physics_set_restitution", 2, false, 0},    {"physics_test_overlap", 4, true, 0},
    };
    CInstance* bare = world.Create(object, 0.0f, 0.0f);
    CInstance* body = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    for (const Case& c : cases) {
        std::vector<SValue> args(size_t(c.args), SValue::Real(0));
        // The world is removed before the call on the bare instance. The instance message must
        // still appear, which shows the instance is checked first.
        world.room.physicsWorld = nullptr;
        Code_Error_Reset();
        SValue r = CallBuiltinNamed(c.name, args, bare);
        EXPECT_NE(LastError().find("The instance does not have an associated physics representation"), std::string::npos)
            << c.name;
        if (c.failure != -999) {
            EXPECT_EQ(r.real, c.failure) << c.name;
        }
        Code_Error_Reset();
        // On the body instance with no world, only the built-ins marked needsWorld report the
        // world error; torque and the fixture getters and setters do not.
        CallBuiltinNamed(c.name, args, body);
        EXPECT_EQ(LastError().find("The current room does not have a physics world representation") != std::string::npos,
                  c.needsWorld)
            << c.name;
        // The world is restored every iteration so no later case or the teardown sees it cleared.
        world.room.physicsWorld = physics.get();
    }
    world.room.physicsWorld = nullptr;
    Code_Error_Reset();
    // physics_remove_fixture checks the world too, but reports it with its own message about
    // binding.
    CallBuiltinNamed("physics_remove_fixture", {SValue::Real(-1), SValue::Real(0)}, body);
    EXPECT_NE(LastError().find("Cannot bind a fixture if no physics world exists for the current room"), std::string::npos);
    world.room.physicsWorld = physics.get();
}

// Numbers the kit would assert on, or that would make its state non-finite,
// are refused with a non-fatal error; the body keeps its state.
TEST_F(PhysicsBodies, NonFiniteAndUnsafeValuesAreRefused) {
    CInstance* body = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    CPhysicsObject* o = body->pPhysicsObject;
    const b2Vec2 before = BodyOf(body)->GetPosition();
    Code_Error_Reset();
    // Each of these calls is refused; only the last error text is kept, so the messages are
    // checked right after the density and mass calls.
    o->SetPosition(nan, 1.0f);
    o->SetLinearVelocity(inf, 0.0f);
    o->ApplyForce(0, 0, nan, 0);
    o->SetLinearDamping(-1.0f);
    o->SetDensity(0, -2.0f);
    EXPECT_NE(LastError().find("b2IsValid(density) && density >= 0.0f"), std::string::npos);
    o->SetMassData(2.0f, 3.0f, 0.0f, 1.0f);  // inertia about the centre would be 1 - 2 x 9
    EXPECT_NE(LastError().find("m_I > 0.0f"), std::string::npos);
    // None of the refused calls changed the body: same position, zero velocity, damping 0 and
    // density 1.
    EXPECT_EQ(BodyOf(body)->GetPosition(), before);
    EXPECT_EQ(BodyOf(body)->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(BodyOf(body)->GetLinearDamping(), 0.0f);
    EXPECT_EQ(o->GetDensity(0), 1.0f);
    Frame(60, 2);
    EXPECT_TRUE(std::isfinite(body->y));

    // Finite numbers can still overflow a velocity: the body is stopped where
    // it was before the step instead of turning NaN.
    Code_Error_Reset();
    // A mass of 1e-30 turns an impulse of 1e9 into a velocity near 1e39, beyond float range, so
    // the step would make it infinite.
    o->SetMassData(1e-30f, 0.0f, 0.0f, 0.0f);
    o->ApplyImpulse(o->GetX(), o->GetY(), 1e9f, 0.0f);
    const float x = body->x;
    Frame();
    EXPECT_NE(LastError().find("b2IsValid(velocity)"), std::string::npos);
    // The body is left where it was before the step, with its velocity zeroed instead of
    // non-finite.
    EXPECT_FLOAT_EQ(body->x, x);
    EXPECT_EQ(BodyOf(body)->GetLinearVelocity(), b2Vec2(0, 0));
    Code_Error_Reset();
    // A finite but huge gravity is refused as well, with the validity text in the error.
    CallBuiltinNamed("physics_world_gravity", {SValue::Real(0), SValue::Real(3e38)});
    EXPECT_NE(LastError().find("gravity.IsValid()"), std::string::npos);
}

}  // namespace
