// An instance's body: the setters behind the phy_* variables, forces and
// impulses, mass data and fixtures by id. Every kit call happens in the world
// the body was bound in, whichever room is current.
#include "Physics/Physics_Object.h"

#include <box2d/box2d.h>

#include <cmath>

#include "Object/Object_Instance.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_World.h"
#include "Platform/Angle.h"

namespace {

// True only when both values pass Physics_IsSane.
bool Sane2(float a, float b) { return Physics_IsSane(a) && Physics_IsSane(b); }

// Physics_CheckFailed is called only when ok is false, and its result is then the answer. Callers
// return when the answer is false.
bool RefuseUnless(bool ok, const char* check) { return ok || Physics_CheckFailed(check); }

// A polygon's area as the kit's mass computation sums it: triangles fanned
// from the first vertex.
float PolygonArea(const b2PolygonShape& polygon) {
    // With fewer than three vertices the loop never runs and the area is 0. The square (0,0),
    // (1,0), (1,1), (0,1) gives 0.5 + 0.5 = 1. Counter-clockwise order gives a positive area.
    float area = 0.0f;
    const b2Vec2 s = polygon.m_vertices[0];
    for (int32 i = 1; i + 1 < polygon.m_count; ++i)
        area += 0.5f * b2Cross(polygon.m_vertices[i] - s, polygon.m_vertices[i + 1] - s);
    return area;
}

}  // namespace

// Null-safe: answers nullptr for a null instance.
CPhysicsObject* PhysicsObject_Of(const CInstance* instance) { return instance ? instance->pPhysicsObject : nullptr; }

// The kit computes a body's mass from every fixture with density: a polygon
// with (almost) no area trips its area check, and a body whose inertia about
// its centre comes out non-positive trips another. Checked before the kit
// sees the density.
bool PhysicsBody_MassIsSafe(const b2Body* body, const b2Fixture* replaced, const b2Shape* shape, float density,
                            bool fixedRotation) {
    // The mass, centre and inertia are summed as the kit sums them. Inertia is about the body
    // origin until it is shifted to the centre below.
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    auto add = [&](const b2Shape* s, float d) -> bool {
        // Zero density adds nothing, as in the kit, even for a degenerate polygon.
        if (d == 0.0f) return true;
        if (!std::isfinite(d) || d < 0.0f) return false;
        if (s->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(s);
            // Needs at least three vertices and an area above 4·b2_epsilon. A clockwise polygon
            // has a negative area and is refused as well.
            if (polygon->m_count < 3 || !(PolygonArea(*polygon) > 4.0f * b2_epsilon)) return false;
        }
        b2MassData data;
        s->ComputeMass(&data, d);
        if (!std::isfinite(data.mass) || !std::isfinite(data.I)) return false;
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
        return true;
    };
    // Every fixture except the one being replaced or removed is counted.
    if (body)
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (f != replaced && !add(f->GetShape(), f->GetDensity())) return false;
    if (shape && !add(shape, density)) return false;
    // A total mass of 0 is treated as 1, as the kit does, and the centre stays at the origin.
    if (mass > 0.0f) centre *= 1.0f / mass;
    else mass = 1.0f;
    if (inertia > 0.0f && !fixedRotation) {
        // Shifts the inertia to the centre. With mass 2, centre (1,0) and inertia 1.5, the result
        // is 1.5 − 2 = −0.5, which is refused.
        inertia -= mass * b2Dot(centre, centre);
        if (!(inertia > 0.0f)) return false;
    }
    return true;
}

// The previous position starts at the body's position at construction.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, float offsetX, float offsetY, int32_t category)
    : m_pWorld(world),
      m_pBody(body),
      m_offsetX(offsetX),
      m_offsetY(offsetY),
      m_prevX(body->GetPosition().x),
      m_prevY(body->GetPosition().y),
      m_category(category) {}

CPhysicsObject::~CPhysicsObject() {
    // Asks the world to destroy the body only when both the world and the body are set.
    if (m_pWorld && m_pBody) m_pWorld->DestroyBody(this);
}

// ---- values ----------------------------------------------------------------------------

float CPhysicsObject::GetX() const { return m_pBody ? m_pBody->GetPosition().x : 0.0f; }
// These getters answer the kit's own values, without scaling, and 0 or false when there is no
// body.
float CPhysicsObject::GetY() const { return m_pBody ? m_pBody->GetPosition().y : 0.0f; }
float CPhysicsObject::GetAngle() const { return m_pBody ? m_pBody->GetAngle() : 0.0f; }
float CPhysicsObject::GetLinearVelocityX() const { return m_pBody ? m_pBody->GetLinearVelocity().x : 0.0f; }
float CPhysicsObject::GetLinearVelocityY() const { return m_pBody ? m_pBody->GetLinearVelocity().y : 0.0f; }
float CPhysicsObject::GetAngularVelocity() const { return m_pBody ? m_pBody->GetAngularVelocity() : 0.0f; }
float CPhysicsObject::GetLinearDamping() const { return m_pBody ? m_pBody->GetLinearDamping() : 0.0f; }
float CPhysicsObject::GetAngularDamping() const { return m_pBody ? m_pBody->GetAngularDamping() : 0.0f; }
float CPhysicsObject::GetMass() const { return m_pBody ? m_pBody->GetMass() : 0.0f; }
float CPhysicsObject::GetInertia() const { return m_pBody ? m_pBody->GetInertia() : 0.0f; }
float CPhysicsObject::GetWorldCentreX() const { return m_pBody ? m_pBody->GetWorldCenter().x : 0.0f; }
float CPhysicsObject::GetWorldCentreY() const { return m_pBody ? m_pBody->GetWorldCenter().y : 0.0f; }
bool CPhysicsObject::IsBullet() const { return m_pBody && m_pBody->IsBullet(); }
bool CPhysicsObject::IsFixedRotation() const { return m_pBody && m_pBody->IsFixedRotation(); }
bool CPhysicsObject::IsActive() const { return m_pBody && m_pBody->IsEnabled(); }
bool CPhysicsObject::IsAwake() const { return m_pBody && m_pBody->IsAwake(); }
// The kit numbers its body types static 0, kinematic 1 and dynamic 2. No body also answers 0.
int32_t CPhysicsObject::GetType() const { return m_pBody ? static_cast<int32_t>(m_pBody->GetType()) : 0; }

// The kit's SetAwake(true) sets the flag and clears the sleep time; static
// bodies get the flag too.
void CPhysicsObject::Wake() {
    // Only a sleeping body is woken, so an awake body keeps its sleep timer.
    if (m_pBody && !m_pBody->IsAwake()) m_pBody->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y) {
    // The angle is kept, and the body is woken so the move takes effect.
    if (!m_pBody || !RefuseUnless(Sane2(x, y), "position.IsValid()")) return;
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    Wake();
}

void CPhysicsObject::SetRotation(float degrees) {
    if (!m_pBody || !RefuseUnless(Physics_IsSane(degrees), "b2IsValid(angle)")) return;
    // Converted from degrees, so 180 becomes about 3.1416 radians.
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kDegToRad);
    Wake();
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!m_pBody || !RefuseUnless(Sane2(vx, vy), "v.IsValid()")) return;
    // A static body given any nonzero velocity becomes kinematic first, since the kit ignores
    // velocity on static bodies. A zero velocity leaves the type as it is.
    if (vx * vx + vy * vy > 0.0f && m_pBody->GetType() == b2_staticBody) m_pBody->SetType(b2_kinematicBody);
    m_pBody->SetLinearVelocity(b2Vec2(vx, vy));
    Wake();
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (!m_pBody || !RefuseUnless(Physics_IsSane(degreesPerSecond), "b2IsValid(w)")) return;
    // Converted from degrees per second to radians per second.
    m_pBody->SetAngularVelocity(degreesPerSecond * kDegToRad);
    Wake();
}

void CPhysicsObject::SetLinearDamping(float damping) {
    // Damping must be finite and not negative.
    if (!m_pBody || !RefuseUnless(Physics_IsSane(damping) && damping >= 0.0f, "b2IsValid(linearDamping) && linearDamping >= 0.0f"))
        return;
    m_pBody->SetLinearDamping(damping);
}

void CPhysicsObject::SetAngularDamping(float damping) {
    if (!m_pBody ||
        !RefuseUnless(Physics_IsSane(damping) && damping >= 0.0f, "b2IsValid(angularDamping) && angularDamping >= 0.0f"))
        return;
    m_pBody->SetAngularDamping(damping);
}

void CPhysicsObject::SetBullet(bool on) {
    if (m_pBody) m_pBody->SetBullet(on);
}

void CPhysicsObject::SetFixedRotation(bool on) {
    // Does nothing when the flag is unchanged.
    if (!m_pBody || on == m_pBody->IsFixedRotation()) return;
    // Freeing the rotation makes the kit recompute the inertia it checks.
    if (!on && m_pBody->GetType() == b2_dynamicBody) {
        // The check counts every fixture as it stands, with rotation free, since that is how the
        // kit will recompute the mass.
        if (!PhysicsBody_MassIsSafe(m_pBody, nullptr, nullptr, 0.0f, false)) {
            Physics_CheckFailed("m_I > 0.0f");
            return;
        }
    }
    m_pBody->SetFixedRotation(on);
}

void CPhysicsObject::SetActive(bool on) {
    // A disabled body takes no part in the simulation until it is enabled again.
    if (m_pBody) m_pBody->SetEnabled(on);
}

// ---- forces ----------------------------------------------------------------------------

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
    // The point and force are in world coordinates, and the body is woken.
    if (!m_pBody || !RefuseUnless(Sane2(px, py) && Sane2(fx, fy), "b2IsValid(force)")) return;
    m_pBody->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
    if (!m_pBody || !RefuseUnless(Sane2(px, py) && Sane2(ix, iy), "b2IsValid(impulse)")) return;
    m_pBody->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
    if (!m_pBody || !RefuseUnless(Sane2(px, py) && Sane2(fx, fy), "b2IsValid(force)")) return;
    // The force vector and point are given in the body's frame and turned into world coordinates
    // before being applied.
    m_pBody->ApplyForce(m_pBody->GetWorldVector(b2Vec2(fx, fy)), m_pBody->GetWorldPoint(b2Vec2(px, py)), true);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
    if (!m_pBody || !RefuseUnless(Sane2(px, py) && Sane2(ix, iy), "b2IsValid(impulse)")) return;
    m_pBody->ApplyLinearImpulse(m_pBody->GetWorldVector(b2Vec2(ix, iy)), m_pBody->GetWorldPoint(b2Vec2(px, py)), true);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (!m_pBody || !RefuseUnless(Physics_IsSane(torque), "b2IsValid(torque)")) return;
    m_pBody->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (!m_pBody || !RefuseUnless(Physics_IsSane(impulse), "b2IsValid(impulse)")) return;
    m_pBody->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
    // Without a body the call is ignored, with no report.
    if (!m_pBody) return;
    if (!Physics_IsSane(mass) || !Sane2(centreX, centreY) || !Physics_IsSane(inertia)) {
        Physics_CheckFailed("massData->IsValid()");
        return;
    }
    // The kit treats a mass of 0 or less as 1 and asserts that the inertia
    // about the centre of mass stays positive.
    if (m_pBody->GetType() == b2_dynamicBody && inertia > 0.0f && !m_pBody->IsFixedRotation()) {
        // A mass of 0 is treated as 1. With centre (2,0) and inertia 3, the result is 3 − 1·4 =
        // −1, which is refused.
        const float m = mass > 0.0f ? mass : 1.0f;
        if (!(inertia - m * (centreX * centreX + centreY * centreY) > 0.0f)) {
            Physics_CheckFailed("m_I > 0.0f");
            return;
        }
    }
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // The body's current mass, centre and inertia are replaced by these values.
    m_pBody->SetMassData(&data);
}

// ---- fixtures --------------------------------------------------------------------------

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture) {
    // The id is used up even when the fixture is not mapped, so ids keep advancing.
    const int32_t id = m_nextFixtureId++;
    if (!m_pBody) return id;
    // Only a fixture actually on this body is mapped. Otherwise the id answers nullptr from
    // FindFixture.
    for (b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext())
        if (f == fixture) {
            m_fixtures[id] = fixture;
            break;
        }
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t id) const {
    const auto it = m_fixtures.find(id);
    return it == m_fixtures.end() ? nullptr : it->second;
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
    b2Fixture* fixture = FindFixture(id);
    // Unknown ids answer false with no report.
    if (!fixture || !m_pBody) return false;
    // The kit recomputes the mass from the fixtures that stay.
    if (m_pBody->GetType() == b2_dynamicBody &&
        !PhysicsBody_MassIsSafe(m_pBody, fixture, nullptr, 0.0f, m_pBody->IsFixedRotation()))
        return Physics_CheckFailed("m_I > 0.0f");
    // The world forgets the fixture while it still exists.
    m_pWorld->ForgetFixture(fixture);
    // The filter is fetched before the kit frees the fixture and deleted after it.
    SPhysicsFixtureFilter* filter = PhysicsFixture_FilterOf(fixture);
    m_pBody->DestroyFixture(fixture);
    delete filter;
    m_fixtures.erase(id);
    return true;
}

float CPhysicsObject::GetFriction(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetRestitution() : 0.0f;
}

// Unknown ids are ignored silently.
void CPhysicsObject::SetFriction(int32_t id, float friction) {
    b2Fixture* f = FindFixture(id);
    if (!f || !RefuseUnless(Physics_IsSane(friction), "b2IsValid(friction)")) return;
    f->SetFriction(friction);
}

void CPhysicsObject::SetDensity(int32_t id, float density) {
    b2Fixture* f = FindFixture(id);
    if (!f) return;
    if (!Physics_IsSane(density) || density < 0.0f) {
        Physics_CheckFailed("b2IsValid(density) && density >= 0.0f");
        return;
    }
    // Checked with this fixture's shape at the new density in place of the old one.
    if (m_pBody->GetType() == b2_dynamicBody &&
        !PhysicsBody_MassIsSafe(m_pBody, f, f->GetShape(), density, m_pBody->IsFixedRotation())) {
        Physics_CheckFailed("area > b2_epsilon");
        return;
    }
    f->SetDensity(density);
    // Setting the density alone does not change the body's mass, so the mass is recomputed here.
    m_pBody->ResetMassData();
}

void CPhysicsObject::SetRestitution(int32_t id, float restitution) {
    b2Fixture* f = FindFixture(id);
    // Only unusable values are refused. The range is not checked.
    if (!f || !RefuseUnless(Physics_IsSane(restitution), "b2IsValid(restitution)")) return;
    f->SetRestitution(restitution);
}

// ---- overlap ---------------------------------------------------------------------------

bool CPhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) {
    // False when either instance lacks a physics object or a body.
    const CPhysicsObject* a = PhysicsObject_Of(instance);
    const CPhysicsObject* b = PhysicsObject_Of(other);
    if (!a || !b || !a->m_pBody || !b->m_pBody) return false;
    // The first instance's fixtures are placed at (x, y) with angle as radians. The other
    // instance's fixtures stay where its body is now.
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& current = b->m_pBody->GetTransform();
    for (const b2Fixture* fa = a->m_pBody->GetFixtureList(); fa; fa = fa->GetNext())
        for (const b2Fixture* fb = b->m_pBody->GetFixtureList(); fb; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, current)) return true;
    return false;
}
