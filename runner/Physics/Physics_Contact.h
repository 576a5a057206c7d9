// Contacts of a physics world: the listener that records them during a step,
// the per-pair records on the world's contact stack, and the contact filter
// that applies the world's 32 collision categories (the kit's own filter
// fields are 16 bits wide).
#pragma once
#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>

class b2Contact;
class b2Fixture;
struct b2ContactImpulse;

constexpr int32_t PHYSICS_MAX_MANIFOLDS = 8;

// One record per fixture pair and frame; a fixture pointer is cleared when
// that fixture is destroyed before the record is dispatched.
struct SPhysicsContact {
    int32_t manifoldCount;
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    b2Manifold manifolds[PHYSICS_MAX_MANIFOLDS];
    struct {
        b2Vec2 normal;
        b2Vec2 points[b2_maxManifoldPoints];  // metres
    } worldManifolds[PHYSICS_MAX_MANIFOLDS];
};

class CPhysicsContactStack {
public:
    CPhysicsContactStack();
    ~CPhysicsContactStack();
    CPhysicsContactStack(const CPhysicsContactStack&) = delete;
    CPhysicsContactStack& operator=(const CPhysicsContactStack&) = delete;

    void Push(b2Contact* contact);
    SPhysicsContact* Pop();  // null when empty; valid until the next Push
    void ForgetFixture(const b2Fixture* fixture);
    int32_t Count() const { return m_count; }
    const SPhysicsContact* At(int32_t i) const { return &m_records[i]; }

private:
    SPhysicsContact* m_records;
    int32_t m_count;
    int32_t m_capacity;
};

// Records sensors when they begin touching and solid contacts at every solve.
class CPhysicsContactListener : public b2ContactListener {
public:
    explicit CPhysicsContactListener(CPhysicsContactStack* stack) : m_pStack(stack) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsContactStack* m_pStack;
};

// Per fixture, the 32-bit category and mask the world's category table gives;
// the kit's 16-bit filter keeps only the group.
struct SPhysicsFixtureFilter {
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
};

class CPhysicsContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The filter data kept for a fixture (its user data points at it).
SPhysicsFixtureFilter* PhysicsFixture_FilterOf(const b2Fixture* fixture);
