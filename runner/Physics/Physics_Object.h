// CPhysicsObject: an instance's body in the physics world it was bound in,
// the offset between body origin and instance position, the origin before the
// last step, its collision category and its fixtures by id. Units: metres,
// radians and seconds unless a name says otherwise.
#pragma once
#include <cstdint>
#include <unordered_map>

class b2Body;
class b2Fixture;
class CInstance;
class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, float offsetX, float offsetY, int32_t category);
    // Deletes the records of the body's joints, forgets its fixtures in the
    // pending contacts and destroys the body, all in the owning world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // ---- the values behind the phy_* variables ----
    float GetX() const;
    float GetY() const;
    float GetAngle() const;  // radians, clockwise on screen
    float GetLinearVelocityX() const;
    float GetLinearVelocityY() const;
    float GetAngularVelocity() const;  // radians per second
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    float GetMass() const;
    float GetInertia() const;  // about the body origin
    float GetWorldCentreX() const;
    float GetWorldCentreY() const;
    bool IsBullet() const;
    bool IsFixedRotation() const;
    bool IsActive() const;
    bool IsAwake() const;
    int32_t GetType() const;  // 0 static, 1 kinematic, 2 dynamic

    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    void SetBullet(bool on);
    void SetFixedRotation(bool on);
    void SetActive(bool on);

    // ---- forces (points and vectors in metres, world or body coordinates) ----
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    void SetMassData(float mass, float centreX, float centreY, float inertia);

    // ---- fixtures by id ----
    int32_t AddFixture(b2Fixture* fixture);
    bool RemoveFixture(int32_t id);
    float GetFriction(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetFriction(int32_t id, float friction);
    void SetDensity(int32_t id, float density);
    void SetRestitution(int32_t id, float restitution);
    b2Fixture* FindFixture(int32_t id) const;

    CPhysicsWorld* m_pWorld;  // owning world; the body lives there
    // Outlines of the body's shapes and marks of its joints, in pixels
    // (invScale pixels per metre), in the current draw colour.
    void DrawDebug(float invScale) const;
    b2Body* m_pBody;
    float m_offsetX, m_offsetY;  // pixels, unrotated
    float m_prevX, m_prevY;      // metres
    int32_t m_category;
    int32_t m_nextFixtureId = 0;
    std::unordered_map<int32_t, b2Fixture*> m_fixtures;

private:
    void Wake();
};

class b2Shape;
// False when the kit's mass computation of a dynamic body would fail its
// checks (a polygon without area, inertia about the centre not positive) once
// the shape with that density is added to the body's fixtures (body null: a
// new body), the replaced fixture's own density not counted.
bool PhysicsBody_MassIsSafe(const b2Body* body, const b2Fixture* replaced, const b2Shape* shape, float density,
                            bool fixedRotation);

// The physics object of an instance, null without one.
CPhysicsObject* PhysicsObject_Of(const CInstance* instance);
