// The particle layer of a physics world: liquid-like particles that live next
// to the kit's bodies, stepped after the bodies in every sub-step and freed
// with their world. Units are the world's (metres, seconds).
//
// Rules callers rely on:
// - A particle is addressed by its index, 0 to count - 1. Deletions only mark
//   particles; they go, and the arrays close up, at the next step. Until then
//   the count and the indices stay as they were.
// - A group is a contiguous index range. Particles made later are appended
//   after every existing particle; joining moves the second group's range to
//   just after the first's, so both kinds of change keep ranges contiguous.
// - Defaults: maximum count 0 (unlimited, though never more than 2^22
//   particles), radius 1, density 1, damping 1, gravity scale 1. A group
//   that would pass the maximum is not made at all.
// - The model: gravity and damping act on every particle; particles closer
//   than the fill spacing (1.5 radii) push apart; the world's non-sensor
//   fixtures push particles out and stop their motion into the surface. A
//   particle moves at most one spacing per step, so the model stays bounded.
//   Particle and group flags are stored and reported, not simulated.
#pragma once
#include <cstdint>
#include <vector>

#include <box2d/b2_math.h>

class b2Shape;
class b2World;

struct SPhysicsParticleColour {
    uint8_t r, g, b, a;
};

struct SPhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    intptr_t userData = 0;
    b2Vec2 position{0.0f, 0.0f};  // the pose the group was made with
    float angle = 0.0f;
};

struct SPhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    SPhysicsParticleColour colour{0, 0, 0, 0};
    float strength = 1.0f;
    bool destroyAutomatically = true;
    intptr_t userData = 0;
};

class CPhysicsParticleSystem {
public:
    explicit CPhysicsParticleSystem(b2World* world) : m_world(world) {}
    ~CPhysicsParticleSystem();
    CPhysicsParticleSystem(const CPhysicsParticleSystem&) = delete;
    CPhysicsParticleSystem& operator=(const CPhysicsParticleSystem&) = delete;

    // Index of the new particle, -1 when the maximum count is reached.
    int32_t CreateParticle(uint32_t flags, b2Vec2 position, b2Vec2 velocity, SPhysicsParticleColour colour,
                           intptr_t userData);
    void DestroyParticle(int32_t index);
    // Marks every particle inside the shape placed at the transform.
    void DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf);

    // A group filled from the shape on the spacing grid; null (nothing made)
    // when it would pass the maximum count. tooMany tells that case apart from
    // a shape holding no grid point.
    SPhysicsParticleGroup* CreateGroup(const SPhysicsParticleGroupDef& def, const b2Shape& shape, bool* tooMany);
    // b's particles join a; b is freed.
    void JoinGroups(SPhysicsParticleGroup* a, SPhysicsParticleGroup* b);
    // Marks the group's particles and frees the group.
    void DestroyGroup(SPhysicsParticleGroup* group);

    float GroupMass(const SPhysicsParticleGroup* g) const;
    float GroupInertia(const SPhysicsParticleGroup* g) const;
    b2Vec2 GroupCentre(const SPhysicsParticleGroup* g) const;
    b2Vec2 GroupLinearVelocity(const SPhysicsParticleGroup* g) const;
    float GroupAngularVelocity(const SPhysicsParticleGroup* g) const;

    // One sub-step of dt seconds under the gravity.
    void Step(float dt, b2Vec2 gravity);

    int32_t Count() const { return static_cast<int32_t>(m_positions.size()); }
    float ParticleMass() const;
    float Spacing() const { return 1.5f * m_radius; }

    // Contiguous per-particle arrays (count entries each).
    std::vector<b2Vec2> m_positions;
    std::vector<b2Vec2> m_velocities;
    std::vector<uint32_t> m_flags;
    std::vector<SPhysicsParticleColour> m_colours;
    std::vector<intptr_t> m_userData;

    int32_t m_maxCount = 0;
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;

private:
    bool Room(int64_t more) const;
    void Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, SPhysicsParticleColour colour, intptr_t userData);
    void Compact();
    void Reorder(const std::vector<int32_t>& order);
    void Separate(float dt);
    void CollideWithFixtures();

    b2World* m_world;
    std::vector<uint8_t> m_dead;
    bool m_anyDead = false;
    std::vector<SPhysicsParticleGroup*> m_groups;
    // Neighbour search scratch, kept between steps.
    std::vector<uint64_t> m_cellKeys;
    std::vector<int32_t> m_sorted;
};
