// Joints by id: one global table; ids start at 1 and are never reused. Our
// record keeps the kind the scripts see and, for the kinds the kit drives by
// stiffness, the frequency and damping ratio they were given.
#pragma once
#include <cstdint>

class b2Joint;
class CPhysicsWorld;

// Joint kinds as the scripts number them.
constexpr int32_t PHYSICS_JOINT_REVOLUTE = 1, PHYSICS_JOINT_PRISMATIC = 2, PHYSICS_JOINT_DISTANCE = 3,
                  PHYSICS_JOINT_PULLEY = 4, PHYSICS_JOINT_GEAR = 6, PHYSICS_JOINT_WHEEL = 7, PHYSICS_JOINT_WELD = 8,
                  PHYSICS_JOINT_FRICTION = 9, PHYSICS_JOINT_ROPE = 10;

class CPhysicsJoint {
public:
    float GetValue(int32_t value) const;
    void SetValue(int32_t value, float v);
    void EnableMotor(bool on);

    CPhysicsWorld* world;
    b2Joint* joint;
    int32_t id;
    int32_t kind;
    float frequency = 0.0f;     // hertz
    float dampingRatio = 0.0f;

private:
    void ApplySpring();
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint);
// Registers a joint made in the world; answers the record with its new id.
CPhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, int32_t kind);
// Removes the record and destroys its joint (and the gear joints that use it) in its own world.
void PhysicsJoint_Delete(CPhysicsJoint* record);
// Deletes the records of every joint attached to the body.
void PhysicsJoint_DeleteForBody(class b2Body* body);
void PhysicsJoint_DeleteAll();  // program exit: forgets every record
