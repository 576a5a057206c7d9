// Joints: ids, the creators' conversions and texts, the value table, motors,
// deletion with a body, and joints holding their bodies while the world steps.
#include <cmath>
#include <functional>

#include "PhysicsWorldFixture.h"
#include "Platform/Angle.h"

namespace {

// Three boxes share one object: a is a static anchor at x 100, and b and c are dynamic at 200 and
// 300. Joint tests reach them through these fields.
class PhysicsJoints : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        object = world.AddObject("link");
        a = Box(object, 100.0f, 100.0f, 5.0f, 5.0f, 0.0f);  // static anchor
        b = Box(object, 200.0f, 100.0f, 5.0f, 5.0f, 1.0f);
        c = Box(object, 300.0f, 100.0f, 5.0f, 5.0f, 1.0f);
    }
    // The two instance ids come first, defaulting to a then b, and the rest of the creator's
    // arguments follow. The result is read as a real: a joint id, or -1.
    double Create(const char* name, std::initializer_list<double> rest, CInstance* i1 = nullptr, CInstance* i2 = nullptr) {
        std::vector<SValue> values = {SValue::Real((i1 ? i1 : a)->id), SValue::Real((i2 ? i2 : b)->id)};
        for (double v : rest) values.push_back(SValue::Real(v));
        return CallBuiltinNamed(name, values).real;
    }
    // Reads entry number value of the joint's value table, through the same built-in scripts use.
    double Get(double joint, int value) {
        return CallBuiltinNamed("physics_joint_get_value", {SValue::Real(joint), SValue::Real(value)}).real;
    }
    void Set(double joint, int value, double v) {
        CallBuiltinNamed("physics_joint_set_value", {SValue::Real(joint), SValue::Real(value), SValue::Real(v)});
    }
    int32_t object = -1;
    CInstance *a = nullptr, *b = nullptr, *c = nullptr;
};

// Joint ids are consecutive. After the first joint is deleted, the next create answers second + 1,
// so the world ends holding 2 joints.
TEST_F(PhysicsJoints, IdsFollowOnAndAreNeverReused) {
    const double first = Create("physics_joint_distance_create", {100, 100, 200, 100, 0});
    const double second = Create("physics_joint_revolute_create", {150, 100, 0, 0, 0, 0, 0, 0, 0}, b, c);
    EXPECT_EQ(second, first + 1);
    CallBuiltinNamed("physics_joint_delete", {SValue::Real(first)});
    EXPECT_EQ(PhysicsJoint_Find(int32_t(first)), nullptr);
    EXPECT_EQ(Create("physics_joint_distance_create", {100, 100, 200, 100, 0}), second + 1);
    EXPECT_EQ(physics->m_pWorld->GetJointCount(), 2);
}

TEST_F(PhysicsJoints, TheValueTableReadsPixelsDegreesAndRecordedSprings) {
    // The last argument of each creator is passed as 0 or 1 and is never read back in this table.
    const double distance = Create("physics_joint_distance_create", {100, 100, 200, 100, 1});
    const double revolute = Create("physics_joint_revolute_create", {250, 100, -20, 20, 1, 5, 2, 1, 0}, b, c);
    const double rope = Create("physics_joint_rope_create", {100, 100, 300, 100, 250, 0}, a, c);
    const double weld = Create("physics_joint_weld_create", {250, 100, 30, 4, 0.5, 0}, b, c);
    const double wheel = Create("physics_joint_wheel_create", {250, 100, 0, 1, 1, 7, 3, 2, 0.25, 0}, b, c);
    const double friction = Create("physics_joint_friction_create", {250, 100, 6, 8, 0}, b, c);
    const double prismatic = Create("physics_joint_prismatic_create", {250, 100, 1, 0, -10, 10, 1, 9, 4, 1, 0}, b, c);
    // Ropes from ground points above each body; local anchors in body units.
    const double pulley = Create("physics_joint_pulley_create", {200, 0, 300, 40, 0, 0, 0, 0, 1, 0}, b, c);
    struct Case {
        double joint;
        int value;
        double expected;
    };
    // Anchors read in pixels: distance values 0 and 1 give (100,100), and 2 and 3 give (200,100).
    // Revolute limits 19 and 20 read in degrees. Weld value 8 reads the 30 given as the negated
    // angle in radians. Wheel and weld 17 and 18 return the recorded damping and frequency. Unused
    // entries such as prismatic 99 read 0.
    const Case cases[] = {
        {distance, 0, 100},  {distance, 1, 100},   {distance, 2, 200},     {distance, 3, 100},
        {distance, 15, 100}, {distance, 7, 0},     {distance, 17, 0},      {distance, 18, 0},
        {revolute, 7, 2},    {revolute, 10, 5},    {revolute, 19, -20},    {revolute, 20, 20},
        {revolute, 21, 1},   {revolute, 8, 0},     {rope, 22, 250},        {rope, 15, 0},
        {weld, 8, -30 * kDegToRad}, {weld, 17, 0.5}, {weld, 18, 4},        {wheel, 7, 3},
        {wheel, 10, 7},      {wheel, 17, 0.25},    {wheel, 18, 2},         {friction, 23, 6},
        {friction, 24, 8},   {prismatic, 7, 4},    {prismatic, 14, 9},     {prismatic, 11, 0},
        {prismatic, 99, 0},  {pulley, 15, 100},    {pulley, 16, 60},       {pulley, 7, 0},
        {pulley, 0, 200},    {pulley, 3, 100},
    };
    for (const Case& k : cases) EXPECT_NEAR(Get(k.joint, k.value), k.expected, 1e-4) << k.joint << " value " << k.value;

    // 15 reads pixels but writes metres; 22 the same.
    Set(distance, 15, 100);
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(distance))->joint)->GetLength(), 100.0f, 1e-4);
    EXPECT_NEAR(Get(distance, 15), 1000, 1e-2);
    Set(rope, 22, 5);
    EXPECT_NEAR(Get(rope, 22), 50, 1e-3);
    // The wheel keeps the frequency written, 6, for reading back, while the kit is given a
    // stiffness worked out from it.
    Set(wheel, 18, 6);
    EXPECT_EQ(Get(wheel, 18), 6);
    EXPECT_GT(static_cast<b2WheelJoint*>(PhysicsJoint_Find(int32_t(wheel))->joint)->GetStiffness(), 0.0f)
        << "a frequency becomes the kit's stiffness";
    Set(revolute, 20, 45);
    EXPECT_NEAR(Get(revolute, 20), 45, 1e-3);
    // Value 21 is read as on or off. The 0.5 written reads back as 0, so the limit is off.
    Set(revolute, 21, 0.5);
    EXPECT_EQ(Get(revolute, 21), 0);
    Set(friction, 23, 2);
    EXPECT_EQ(Get(friction, 23), 2);
    Set(prismatic, 7, -1);
    EXPECT_EQ(Get(prismatic, 7), -1);
}

// Each case checks both the answer and that the error text contains the kit check or engine
// message. A refused creator answers -1 and makes no joint.
TEST_F(PhysicsJoints, KitChecksAndMissingPartsGiveTheirTexts) {
    const double revolute = Create("physics_joint_revolute_create", {250, 100, -20, 20, 1, 0, 0, 0, 0}, b, c);
    struct Case {
        const char* what;
        std::function<double()> call;
        double result;
        const char* error;
    };
    const double distance = Create("physics_joint_distance_create", {100, 100, 200, 100, 0});
    const Case cases[] = {
        {"lower above upper", [&] { Set(revolute, 19, 30); return Get(revolute, 19); }, -20, "lower <= upper "},
        {"one body twice", [&] { return Create("physics_joint_revolute_create", {0, 0, 0, 0, 0, 0, 0, 0, 0}, b, b); }, -1,
         "def->bodyA != def->bodyB "},
        {"pulley ratio 0", [&] { return Create("physics_joint_pulley_create", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0}, b, c); }, -1,
         "ratio > b2_epsilon "},
        {"negative friction", [&] { return Create("physics_joint_friction_create", {0, 0, -1, 1, 0}, b, c); }, -1,
         "b2IsValid(force) && force >= 0.0f "},
        {"gear of a distance joint",
         [&] { return Create("physics_joint_gear_create", {revolute, distance, 1}, b, c); }, -1, ""},
        {"gear of a missing joint", [&] { return Create("physics_joint_gear_create", {revolute, 999, 1}, b, c); }, -1,
         "A joint does not exist"},
        {"missing joint", [&] { return Get(999, 0); }, 0, "A joint does not exist"},
        {"missing instance",
         [&] {
             // Calls the built-in directly, so the first instance id can be one that does not
             // exist.
             return CallBuiltinNamed("physics_joint_distance_create",
                                     {SValue::Real(123456), SValue::Real(b->id), SValue::Real(0), SValue::Real(0),
                                      SValue::Real(0), SValue::Real(0), SValue::Real(0)}).real;
         },
         -1, "Unable to find instance: 123456"},
        {"no body", [&] { return Create("physics_joint_rope_create", {0, 0, 0, 0, 10, 0}, world.Create(object), b); }, -1,
         "physics_rope_distance_create: An instance does not have an associated physics representation"},
    };
    for (const Case& k : cases) {
        Code_Error_Reset();
        EXPECT_NEAR(k.call(), k.result, 1e-3) << k.what;
        EXPECT_NE(LastError().find(k.error), std::string::npos) << k.what << ": " << LastError();
    }
    // Only the first revolute and distance joints exist, so no refused case left a joint in the
    // world.
    EXPECT_EQ(physics->m_pWorld->GetJointCount(), 2) << "nothing else was made";

    // With no world, a creator answers -1 and reports the missing world. The world is put back
    // afterwards so fixture teardown sees it.
    world.room.physicsWorld = nullptr;
    Code_Error_Reset();
    EXPECT_EQ(Create("physics_joint_weld_create", {0, 0, 0, 0, 0, 0}, b, c), -1);
    EXPECT_NE(LastError().find("The current room does not have a physics world representation"), std::string::npos);
    world.room.physicsWorld = physics.get();
}

TEST_F(PhysicsJoints, AJointHoldsItsBodyAndGoesWithIt) {
    // A pendulum: c hangs from the static a by a distance joint 200 pixels long.
    const double joint = Create("physics_joint_distance_create", {100, 100, 300, 100, 0}, a, c);
    Frame(60, 120);
    const b2Vec2 d = BodyOf(c)->GetPosition() - BodyOf(a)->GetPosition();
    EXPECT_NEAR(d.Length(), 20.0f, 0.05f) << "held at its length";
    // Screen y grows downward, so y past 150 shows c swung below the anchor's level.
    EXPECT_GT(c->y, 150.0f) << "and swung down";

    // A revolute joint between a and b that is given a motor speed of 10, switched on just below.
    const double revolute = Create("physics_joint_revolute_create", {200, 100, 0, 0, 0, 10, 1, 0, 0}, a, b);
    CallBuiltinNamed("physics_joint_enable_motor", {SValue::Real(revolute), SValue::Real(1)});
    EXPECT_TRUE(static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(int32_t(revolute))->joint)->IsMotorEnabled());
    // The gear couples this revolute to a second one between a and c, at ratio 2. Its id must be
    // positive.
    const double gear = Create("physics_joint_gear_create",
                               {revolute, Create("physics_joint_revolute_create", {300, 100, 0, 0, 0, 0, 0, 0, 0}, a, c), 2},
                               b, c);
    EXPECT_GT(gear, 0);

    // Freeing the anchor's body deletes every joint on it, the gear that used one first.
    delete a->pPhysicsObject;
    a->pPhysicsObject = nullptr;
    for (double id : {joint, revolute, gear}) EXPECT_EQ(PhysicsJoint_Find(int32_t(id)), nullptr) << id;
    EXPECT_EQ(physics->m_pWorld->GetJointCount(), 0);
    Code_Error_Reset();
    // A lookup by a removed id reports the missing joint rather than reaching freed memory.
    Get(joint, 0);
    EXPECT_NE(LastError().find("A joint does not exist"), std::string::npos);
    // Stepping after the removal shows the world runs on without the joints.
    Frame(60, 5);
}

}  // namespace
