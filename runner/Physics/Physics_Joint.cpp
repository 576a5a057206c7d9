// Joints between the bodies of two instances. The kit drives distance, wheel
// and weld joints by stiffness and damping: our record keeps the frequency and
// damping ratio scripts give and converts them for the kit. The kit has no
// rope joint: a rope is a distance joint free between 0 and its maximum length.
#include "Physics/Physics_Joint.h"

#include <box2d/box2d.h>

#include <cmath>
#include <unordered_map>

#include "Physics/Physics_World.h"
#include "Platform/Angle.h"

namespace {

// Holds every live joint record by id; records are made with new in PhysicsJoint_Add and freed
// only by PhysicsJoint_Delete or PhysicsJoint_DeleteAll.
std::unordered_map<int32_t, CPhysicsJoint*> s_joints;
// Pre-incremented in PhysicsJoint_Add, so the first joint gets id 1. Nothing here decrements or
// resets it, not even PhysicsJoint_DeleteAll.
int32_t s_lastJointId = 0;

// True when each value passes Physics_IsSane, and true for an empty list. Creators pass values
// already multiplied by m_scale, so a value that is only unusable after scaling is refused too.
bool Sane(std::initializer_list<float> values) {
    for (float v : values)
        if (!Physics_IsSane(v)) return false;
    return true;
}

// Reports the failed check and answers -1, the id creators return on refusal, so a creator can
// refuse with a single return statement.
int32_t Refuse(const char* check) {
    Physics_CheckFailed(check);
    return -1;
}

// Both bodies wake before a joint is made; the kit refuses a joint of a body with itself.
bool Prepare(b2Body* a, b2Body* b) {
    // Same body on both sides is refused before either body is woken.
    if (a == b) return Physics_CheckFailed("def->bodyA != def->bodyB");
    // Reached only after the check passes, so a refused call leaves both bodies' sleep state
    // untouched.
    a->SetAwake(true);
    b->SetAwake(true);
    return true;
}

// The world whose scale and step rate the values use: the current one.
const CPhysicsWorld* ValueWorld(const CPhysicsJoint* record) {
    // The current world wins even when it is not the joint's own, so a value read from another
    // room is scaled with the current room's scale and step rate. The record's own world is used
    // only when no world is current.
    const CPhysicsWorld* current = Physics_CurrentWorld();
    return current ? current : record->world;
}

}  // namespace

// ---- table -----------------------------------------------------------------------------

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    // Answers nullptr for an id that was never issued or has been deleted.
    const auto it = s_joints.find(id);
    return it == s_joints.end() ? nullptr : it->second;
}

// Answers nullptr for a null joint.
CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint) {
    if (!joint) return nullptr;
    // The kit joint's user data holds the record pointer PhysicsJoint_Add stored. GetUserData is
    // called through a non-const pointer, which is why const_cast is needed.
    auto* record = reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
    // The pointer is accepted only while the table still maps that record's id to the same record.
    return record && PhysicsJoint_Find(record->id) == record ? record : nullptr;
}

// The record starts with frequency and damping ratio 0. Only the wheel and weld creators overwrite
// them.
CPhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, int32_t kind) {
    auto* record = new CPhysicsJoint();
    record->world = world;
    record->joint = joint;
    // Ids are handed out 1, 2, 3, … in creation order across all worlds.
    record->id = ++s_lastJointId;
    record->kind = kind;
    // This back-pointer is what lets PhysicsJoint_FindByKitJoint get from a kit joint to its
    // record.
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    // Only now can PhysicsJoint_Find see the joint.
    s_joints[record->id] = record;
    return record;
}

// Does nothing for null or for a record the table no longer maps to itself.
void PhysicsJoint_Delete(CPhysicsJoint* record) {
    if (!record || PhysicsJoint_Find(record->id) != record) return;
    // Erased first, so from here on PhysicsJoint_FindByKitJoint answers nullptr for this joint.
    s_joints.erase(record->id);
    // The record's own world, whichever world is current.
    b2World* world = record->world->m_pWorld;
    // A gear joint keeps pointers to the joints it couples: it goes first.
    if (record->kind == PHYSICS_JOINT_REVOLUTE || record->kind == PHYSICS_JOINT_PRISMATIC) {
        // Only revolute and prismatic joints can be coupled by a gear (see CreateGearJoint), so
        // only they need this scan.
        for (b2Joint* j = world->GetJointList(); j;) {
            // Saved before any destroy, because the joint j may be freed inside the loop.
            b2Joint* next = j->GetNext();
            if (j->GetType() == e_gearJoint) {
                auto* gear = static_cast<b2GearJoint*>(j);
                if (gear->GetJoint1() == record->joint || gear->GetJoint2() == record->joint) {
                    // A gear joint with a record is deleted through the table so its record goes
                    // too. A gear without one is destroyed directly in the kit.
                    if (CPhysicsJoint* gearRecord = PhysicsJoint_FindByKitJoint(j)) {
                        PhysicsJoint_Delete(gearRecord);
                    } else {
                        world->DestroyJoint(j);
                    }
                    // Each restart follows the removal of one matching gear, so the loop ends. For
                    // example, with two gears on this joint: delete the first, restart, delete the
                    // second, restart, find no match, stop.
                    next = world->GetJointList();  // the list changed: start again
                }
            }
            j = next;
        }
    }
    // Destroyed only after every gear that pointed to it is gone.
    world->DestroyJoint(record->joint);
    delete record;
}

// Each pass destroys the joint on the first edge, with or without a record, which removes that
// edge from the body's list, so the loop ends. Deleting a revolute or prismatic joint may also
// remove gear joints on this same body.
void PhysicsJoint_DeleteForBody(b2Body* body) {
    while (b2JointEdge* edge = body->GetJointList()) {
        if (CPhysicsJoint* record = PhysicsJoint_FindByKitJoint(edge->joint)) PhysicsJoint_Delete(record);
        else body->GetWorld()->DestroyJoint(edge->joint);
    }
}

// Frees the records only. The kit joints are left to their worlds, and s_lastJointId keeps
// counting.
void PhysicsJoint_DeleteAll() {
    for (auto& entry : s_joints) delete entry.second;
    s_joints.clear();
}

// False for an unknown id. A known id is removed from the world its record names, which need not
// be this world.
bool CPhysicsWorld::DeleteJoint(int32_t id) {
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    if (!record) return false;
    PhysicsJoint_Delete(record);
    return true;
}

// ---- creators --------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateDistanceJoint(b2Body* a, b2Body* b, float x1, float y1, float x2, float y2, bool collide) {
    // Anchors arrive in room units and are checked after scaling to metres. For example, with
    // m_scale 0.1, x1 = 320 becomes 32.
    if (!Sane({x1 * m_scale, y1 * m_scale, x2 * m_scale, y2 * m_scale})) return Refuse("b2IsValid(anchor)");
    if (!Prepare(a, b)) return -1;
    b2DistanceJointDef def;
    // Initialize sets the rest length to the distance between the two world anchors.
    def.Initialize(a, b, b2Vec2(x1 * m_scale, y1 * m_scale), b2Vec2(x2 * m_scale, y2 * m_scale));
    // Rigid: held at its length.
    def.minLength = def.maxLength = def.length;
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_DISTANCE)->id;
}

// Built without Initialize, so the rest length is maxLength rather than the distance between the
// anchors.
int32_t CPhysicsWorld::CreateRopeJoint(b2Body* a, b2Body* b, float x1, float y1, float x2, float y2, float maxLength,
                                       bool collide) {
    if (!Sane({x1 * m_scale, y1 * m_scale, x2 * m_scale, y2 * m_scale, maxLength * m_scale}))
        return Refuse("b2IsValid(anchor)");
    if (!Prepare(a, b)) return -1;
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    // World anchors are converted into each body's own frame, which is what Initialize would
    // otherwise compute.
    def.localAnchorA = a->GetLocalPoint(b2Vec2(x1 * m_scale, y1 * m_scale));
    def.localAnchorB = b->GetLocalPoint(b2Vec2(x2 * m_scale, y2 * m_scale));
    def.length = def.maxLength = maxLength * m_scale;
    // A minimum of 0 and no spring let the bodies move freely closer than maxLength, while
    // maxLength stops them moving further apart.
    def.minLength = 0.0f;
    def.stiffness = def.damping = 0.0f;
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_ROPE)->id;
}

int32_t CPhysicsWorld::CreateRevoluteJoint(b2Body* a, b2Body* b, float x, float y, float lower, float upper, bool limit,
                                           float maxMotorTorque, float motorSpeed, bool motor, bool collide) {
    // Angles are checked unscaled because they are degrees. They are converted with kDegToRad, so
    // 90 becomes about 1.5708 radians.
    if (!Sane({x * m_scale, y * m_scale, lower, upper, maxMotorTorque, motorSpeed})) return Refuse("b2IsValid(anchor)");
    if (!Prepare(a, b)) return -1;
    b2RevoluteJointDef def;
    def.Initialize(a, b, b2Vec2(x * m_scale, y * m_scale));
    def.lowerAngle = lower * kDegToRad;
    def.upperAngle = upper * kDegToRad;
    def.enableLimit = limit;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_REVOLUTE)->id;
}

int32_t CPhysicsWorld::CreatePrismaticJoint(b2Body* a, b2Body* b, float x, float y, float axisX, float axisY, float lower,
                                            float upper, bool limit, float maxMotorForce, float motorSpeed, bool motor,
                                            bool collide) {
    // The axis is a direction, so it is not scaled, while the limits are distances and are.
    if (!Sane({x * m_scale, y * m_scale, axisX, axisY, lower * m_scale, upper * m_scale, maxMotorForce, motorSpeed}))
        return Refuse("b2IsValid(anchor)");
    // Compared after scaling, as the kit will compare them. A lower limit of 10 and an upper of 5
    // is reported here instead of in the kit.
    if (!(lower * m_scale <= upper * m_scale)) return Refuse("def->lowerTranslation <= def->upperTranslation");
    if (!Prepare(a, b)) return -1;
    b2PrismaticJointDef def;
    def.Initialize(a, b, b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    def.lowerTranslation = lower * m_scale;
    def.upperTranslation = upper * m_scale;
    def.enableLimit = limit;
    def.maxMotorForce = maxMotorForce;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_PRISMATIC)->id;
}

int32_t CPhysicsWorld::CreatePulleyJoint(b2Body* a, b2Body* b, float g1x, float g1y, float g2x, float g2y, float l1x,
                                         float l1y, float l2x, float l2y, float ratio, bool collide) {
    // Ground anchors are room positions and are scaled. l1 and l2 are points in each body's frame,
    // passed unscaled to GetWorldPoint.
    if (!Sane({g1x * m_scale, g1y * m_scale, g2x * m_scale, g2y * m_scale, l1x, l1y, l2x, l2y, ratio}))
        return Refuse("b2IsValid(anchor)");
    // The ratio must exceed b2_epsilon. A zero or negative ratio is refused.
    if (!(ratio > b2_epsilon)) return Refuse("ratio > b2_epsilon");
    if (!Prepare(a, b)) return -1;
    b2PulleyJointDef def;
    def.Initialize(a, b, b2Vec2(g1x * m_scale, g1y * m_scale), b2Vec2(g2x * m_scale, g2y * m_scale),
                   a->GetWorldPoint(b2Vec2(l1x, l1y)), b->GetWorldPoint(b2Vec2(l2x, l2y)), ratio);
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_PULLEY)->id;
}

int32_t CPhysicsWorld::CreateWheelJoint(b2Body* a, b2Body* b, float x, float y, float axisX, float axisY, bool motor,
                                        float maxMotorTorque, float motorSpeed, float frequency, float dampingRatio,
                                        bool collide) {
    if (!Sane({x * m_scale, y * m_scale, axisX, axisY, maxMotorTorque, motorSpeed, frequency, dampingRatio}))
        return Refuse("b2IsValid(anchor)");
    if (!Prepare(a, b)) return -1;
    b2WheelJointDef def;
    // The axis is passed unscaled as a direction.
    def.Initialize(a, b, b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    // b2LinearStiffness uses the bodies' masses, reduced to mA·mB/(mA+mB) when both are positive.
    // With 1 Hz, a reduced mass of 2 and ratio 0.5: omega ≈ 6.283, stiffness = 2·6.283² ≈ 78.96,
    // damping = 2·2·0.5·6.283 ≈ 6.283. Frequency 0 gives stiffness 0.
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, a, b);
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_WHEEL);
    // The record keeps the script's values, because GetValue 17 and 18 and ApplySpring work from
    // them, not from the kit's stiffness.
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    return record->id;
}

int32_t CPhysicsWorld::CreateWeldJoint(b2Body* a, b2Body* b, float x, float y, float referenceAngle, float frequency,
                                       float dampingRatio, bool collide) {
    if (!Sane({x * m_scale, y * m_scale, referenceAngle, frequency, dampingRatio})) return Refuse("b2IsValid(anchor)");
    if (!Prepare(a, b)) return -1;
    b2WeldJointDef def;
    def.Initialize(a, b, b2Vec2(x * m_scale, y * m_scale));
    // The sign is flipped before conversion, so 30 degrees becomes about -0.5236 radians.
    def.referenceAngle = -referenceAngle * kDegToRad;
    // Same conversion as the linear one, but from the bodies' rotational inertias instead of their
    // masses.
    b2AngularStiffness(def.stiffness, def.damping, frequency, dampingRatio, a, b);
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_WELD);
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    return record->id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(b2Body* a, b2Body* b, float x, float y, float maxForce, float maxTorque,
                                           bool collide) {
    if (!Sane({x * m_scale, y * m_scale})) return Refuse("b2IsValid(anchor)");
    // Force and torque are checked separately so the report names the one that failed. Each must
    // be finite and not negative.
    if (!(Physics_IsSane(maxForce) && maxForce >= 0.0f)) return Refuse("b2IsValid(force) && force >= 0.0f");
    if (!(Physics_IsSane(maxTorque) && maxTorque >= 0.0f)) return Refuse("b2IsValid(torque) && torque >= 0.0f");
    if (!Prepare(a, b)) return -1;
    b2FrictionJointDef def;
    def.Initialize(a, b, b2Vec2(x * m_scale, y * m_scale));
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_FRICTION)->id;
}

int32_t CPhysicsWorld::CreateGearJoint(b2Body* a, b2Body* b, CPhysicsJoint* joint1, CPhysicsJoint* joint2, float ratio) {
    // Only these two kinds expose the joint coordinate a gear couples.
    auto geared = [](const CPhysicsJoint* j) {
        return j->kind == PHYSICS_JOINT_REVOLUTE || j->kind == PHYSICS_JOINT_PRISMATIC;
    };
    // These refusals, and the one for a foreign world below, answer -1 without reporting a failed
    // check.
    if (!geared(joint1) || !geared(joint2)) return -1;
    // Joints of another world cannot be coupled with bodies of this one.
    if (joint1->world != this || joint2->world != this) return -1;
    if (!Physics_IsSane(ratio)) return Refuse("b2IsValid(ratio)");
    if (!Prepare(a, b)) return -1;
    b2GearJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.joint1 = joint1->joint;
    def.joint2 = joint2->joint;
    def.ratio = ratio;
    // A gear never lets its two bodies collide, whatever the caller wants.
    def.collideConnected = false;
    return PhysicsJoint_Add(this, m_pWorld->CreateJoint(&def), PHYSICS_JOINT_GEAR)->id;
}

// ---- values ----------------------------------------------------------------------------

// The kit's stiffness and damping from the frequency and damping ratio we
// keep. A distance joint with a spring stretches freely; without one it is
// held at its length.
void CPhysicsJoint::ApplySpring() {
    // Both start at 0, so kinds without a spring set nothing.
    float stiffness = 0.0f, damping = 0.0f;
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    switch (kind) {
        case PHYSICS_JOINT_DISTANCE: {
            auto* d = static_cast<b2DistanceJoint*>(joint);
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            d->SetStiffness(stiffness);
            d->SetDamping(damping);
            // Lifted first because the kit clamps a new minimum to the current maximum. Setting
            // the minimum against the old maximum could pin it there.
            d->SetMaxLength(b2_maxFloat);
            // With a spring the joint may stretch freely from 0 up to b2_maxFloat. Without one,
            // both limits become the length: frequency 0 and length 5 give min 5, then max 5.
            d->SetMinLength(frequency > 0.0f ? 0.0f : d->GetLength());
            if (frequency <= 0.0f) d->SetMaxLength(d->GetLength());
            break;
        }
        case PHYSICS_JOINT_WHEEL:
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
            break;
        case PHYSICS_JOINT_WELD:
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
            break;
        default:
            break;
    }
}

// Other kinds ignore the call.
void CPhysicsJoint::EnableMotor(bool on) {
    switch (kind) {
        case PHYSICS_JOINT_REVOLUTE: static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on); break;
        case PHYSICS_JOINT_PRISMATIC: static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on); break;
        case PHYSICS_JOINT_WHEEL: static_cast<b2WheelJoint*>(joint)->EnableMotor(on); break;
        default: break;
    }
}

// Value numbers are those the scripts use. Positions and lengths are divided by the scale back to
// room units. m_updateSpeed serves as the inverse time step, so the kit turns its last step's
// impulses into forces and torques.
float CPhysicsJoint::GetValue(int32_t value) const {
    const CPhysicsWorld* w = ValueWorld(this);
    const float scale = w->m_scale;
    const float invDt = static_cast<float>(w->m_updateSpeed);
    // Each typed pointer is null unless the kind matches, so each case tests one pointer instead
    // of the kind.
    auto* revolute = kind == PHYSICS_JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == PHYSICS_JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == PHYSICS_JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* distance = kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_ROPE ? static_cast<b2DistanceJoint*>(joint)
                                                                                  : nullptr;
    auto* friction = kind == PHYSICS_JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (value) {
        case 0: return joint->GetAnchorA().x / scale;
        case 1: return joint->GetAnchorA().y / scale;
        case 2: return joint->GetAnchorB().x / scale;
        case 3: return joint->GetAnchorB().y / scale;
        case 4: return joint->GetReactionForce(invDt).x;
        case 5: return joint->GetReactionForce(invDt).y;
        case 6: return joint->GetReactionTorque(invDt);
        case 7:
            if (revolute) return revolute->GetMotorSpeed();
            if (prismatic) return prismatic->GetMotorSpeed();
            if (wheel) return wheel->GetMotorSpeed();
            return 0.0f;
        case 8:
            // The revolute joint angle is returned in radians, unlike the limits in cases 19 and
            // 20, which are converted to degrees.
            if (revolute) return revolute->GetJointAngle();
            if (kind == PHYSICS_JOINT_WELD) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
            return 0.0f;
        case 9:
            if (revolute) return revolute->GetMotorTorque(invDt);
            if (wheel) return wheel->GetMotorTorque(invDt);
            return 0.0f;
        case 10:
            if (revolute) return revolute->GetMaxMotorTorque();
            if (wheel) return wheel->GetMaxMotorTorque();
            return 0.0f;
        case 11:
            if (prismatic) return prismatic->GetJointTranslation() / scale;
            if (wheel) return wheel->GetJointTranslation() / scale;
            return 0.0f;
        case 12:
            if (prismatic) return prismatic->GetJointSpeed();
            if (wheel) return wheel->GetJointLinearSpeed();
            return 0.0f;
        case 13: return prismatic ? prismatic->GetMotorForce(invDt) : 0.0f;
        case 14: return prismatic ? prismatic->GetMaxMotorForce() : 0.0f;
        case 15:
            // The kind is tested here because distance is also non-null for a rope, and a rope
            // answers 0 for this value.
            if (kind == PHYSICS_JOINT_DISTANCE) return distance->GetLength() / scale;
            if (kind == PHYSICS_JOINT_PULLEY) return static_cast<b2PulleyJoint*>(joint)->GetCurrentLengthA() / scale;
            return 0.0f;
        case 16: return kind == PHYSICS_JOINT_PULLEY ? static_cast<b2PulleyJoint*>(joint)->GetCurrentLengthB() / scale : 0.0f;
        case 17:
            // Only the kinds that keep a frequency and damping ratio answer them. Every other kind
            // answers 0.
            return kind == PHYSICS_JOINT_DISTANCE || wheel || kind == PHYSICS_JOINT_WELD ? dampingRatio : 0.0f;
        case 18:
            return kind == PHYSICS_JOINT_DISTANCE || wheel || kind == PHYSICS_JOINT_WELD ? frequency : 0.0f;
        case 19: return revolute ? revolute->GetLowerLimit() * kRadToDeg : 0.0f;
        case 20: return revolute ? revolute->GetUpperLimit() * kRadToDeg : 0.0f;
        case 21: return revolute ? (revolute->IsLimitEnabled() ? 1.0f : 0.0f) : 0.0f;
        // A rope's maximum length, scaled back to room units.
        case 22: return kind == PHYSICS_JOINT_ROPE ? distance->GetMaxLength() / scale : 0.0f;
        case 23: return friction ? friction->GetMaxForce() : 0.0f;
        case 24: return friction ? friction->GetMaxTorque() : 0.0f;
        default: return 0.0f;
    }
}

void CPhysicsJoint::SetValue(int32_t value, float v) {
    // An unusable value is refused for every value number, even one this kind would ignore.
    if (!Physics_IsSane(v)) {
        Physics_CheckFailed("b2IsValid(value)");
        return;
    }
    auto* revolute = kind == PHYSICS_JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == PHYSICS_JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == PHYSICS_JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* friction = kind == PHYSICS_JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (value) {
        case 7:
            if (revolute) revolute->SetMotorSpeed(v);
            if (prismatic) prismatic->SetMotorSpeed(v);
            if (wheel) wheel->SetMotorSpeed(v);
            break;
        case 10:
            if (revolute) revolute->SetMaxMotorTorque(v);
            if (wheel) wheel->SetMaxMotorTorque(v);
            break;
        case 14:
            if (prismatic) prismatic->SetMaxMotorForce(v);
            break;
        case 15:
            // Written as given (metres); a rigid joint is held at the new length.
            if (kind == PHYSICS_JOINT_DISTANCE) {
                auto* d = static_cast<b2DistanceJoint*>(joint);
                // SetLength goes first so that GetLength inside ApplySpring sees the new length
                // when the limits are rebuilt.
                d->SetLength(v);
                ApplySpring();
            }
            break;
        case 17:
        case 18:
            if (kind == PHYSICS_JOINT_DISTANCE || wheel || kind == PHYSICS_JOINT_WELD) {
                (value == 17 ? dampingRatio : frequency) = v;
                // Called after storing so the kit's stiffness and damping come from the new pair.
                ApplySpring();
            }
            break;
        case 19:
        case 20:
            if (revolute) {
                // The limit not being set is read back from the joint, so a new lower is checked
                // against the current upper. With upper 45°, setting lower to 60° gives 1.047 >
                // 0.785, which is refused.
                const float lower = value == 19 ? v * kDegToRad : revolute->GetLowerLimit();
                const float upper = value == 20 ? v * kDegToRad : revolute->GetUpperLimit();
                if (!(lower <= upper)) {
                    Physics_CheckFailed("lower <= upper");
                    break;
                }
                revolute->SetLimits(lower, upper);
            }
            break;
        case 21:
            // Any value above 0.5 counts as on.
            if (revolute) revolute->EnableLimit(v > 0.5f);
            break;
        case 22:
            // Written as given, without scaling.
            if (kind == PHYSICS_JOINT_ROPE) static_cast<b2DistanceJoint*>(joint)->SetMaxLength(v);
            break;
        case 23:
            if (!friction) break;
            // Refuses any negative force. Unusable values were already refused above.
            if (!(v >= 0.0f)) {
                Physics_CheckFailed("b2IsValid(force) && force >= 0.0f");
                break;
            }
            friction->SetMaxForce(v);
            break;
        case 24:
            if (!friction) break;
            if (!(v >= 0.0f)) {
                Physics_CheckFailed("b2IsValid(torque) && torque >= 0.0f");
                break;
            }
            friction->SetMaxTorque(v);
            break;
        default:
            break;
    }
}
