// CPhysicsWorld: a room's physics world over the kit's b2World. Positions and
// lengths are pixels × scale in the world (metres), a body's rotation is
// -image_angle in radians, and the y axis points down in both, so gravity
// (0, 10) pulls downwards. Stepped once per frame in the path phase; its
// contacts become Collision events after the step.
#pragma once
#include <cstdint>
#include <vector>

#include "Physics/Physics_Contact.h"
#include "Physics/Physics_Particle.h"

class b2Body;
class b2Shape;
class b2Joint;
class b2World;
class CInstance;
class CPhysicsFixture;
class CPhysicsJoint;
class CPhysicsObject;
class CSprite;
class IBuffer;

constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;

struct SPhysicsCategory {
    int32_t objectIndex;  // -1 free
    uint64_t bits;        // 1 << entry
    uint64_t mask;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(int32_t updateSpeed, float scale);
    // A room copy's world: speed, iterations, scale and gravity; nothing else.
    CPhysicsWorld(const CPhysicsWorld& other);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // ---- stepping ----
    void Update(int32_t roomSpeed, bool anyPaths);
    void UpdatePaths();
    void SetGravity(float gx, float gy);

    // ---- bodies and fixtures ----
    // Binds the definition to the instance: a body the first time, another
    // fixture afterwards. Answers the fixture id, -1 when nothing was bound.
    int32_t BindFixture(CPhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY);
    // Removes the object's body (joints and pending contacts with it) from
    // this world; the object keeps no body afterwards.
    void DestroyBody(CPhysicsObject* object);
    bool TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);

    // ---- joints (anchors in pixels; ids, -1 when none was made) ----
    int32_t CreateDistanceJoint(b2Body* a, b2Body* b, float x1, float y1, float x2, float y2, bool collide);
    int32_t CreateRopeJoint(b2Body* a, b2Body* b, float x1, float y1, float x2, float y2, float maxLength, bool collide);
    int32_t CreateRevoluteJoint(b2Body* a, b2Body* b, float x, float y, float lower, float upper, bool limit,
                                float maxMotorTorque, float motorSpeed, bool motor, bool collide);
    int32_t CreatePrismaticJoint(b2Body* a, b2Body* b, float x, float y, float axisX, float axisY, float lower,
                                 float upper, bool limit, float maxMotorForce, float motorSpeed, bool motor, bool collide);
    int32_t CreatePulleyJoint(b2Body* a, b2Body* b, float g1x, float g1y, float g2x, float g2y, float l1x, float l1y,
                              float l2x, float l2y, float ratio, bool collide);
    int32_t CreateWheelJoint(b2Body* a, b2Body* b, float x, float y, float axisX, float axisY, bool motor,
                             float maxMotorTorque, float motorSpeed, float frequency, float dampingRatio, bool collide);
    int32_t CreateWeldJoint(b2Body* a, b2Body* b, float x, float y, float referenceAngle, float frequency,
                            float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(b2Body* a, b2Body* b, float x, float y, float maxForce, float maxTorque, bool collide);
    int32_t CreateGearJoint(b2Body* a, b2Body* b, CPhysicsJoint* joint1, CPhysicsJoint* joint2, float ratio);
    bool DeleteJoint(int32_t id);

    // ---- contacts and categories ----
    void DispatchContacts();
    void ForgetFixture(const b2Fixture* fixture) { m_contacts.ForgetFixture(fixture); }
    int32_t GetContactPointCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetContactNormal(const CInstance* instance, int32_t n, float* x, float* y) const;
    int32_t FindCategory(int32_t objectIndex) const;
    int32_t AllocateCategory(int32_t objectIndex);
    int32_t FindCategoryOwner(int32_t objectIndex, int32_t pairCount) const;
    int32_t AssignCategory(int32_t objectIndex);
    // Gives every fixture of every categorised body its category's bits and mask.
    void RefreshFilters();

    // ---- particles (positions in pixels, angles in degrees, as scripts give them) ----
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    void DeleteParticlesInCircle(float x, float y, float radius);
    void DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    // Points as x, y pairs in pixels; the first 8 are used.
    void DeleteParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetCategoryFlags(int32_t category, uint32_t flags);
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, int32_t colour, float alpha, float strength, int32_t category);
    void SetGroupCircle(float radius);
    void SetGroupBox(float halfWidth, float halfHeight);
    void SetGroupPolygon();
    void AddGroupPoint(float x, float y);
    // The group's slot, -1 when no group was made.
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t slotA, int32_t slotB);
    void DeleteParticleGroup(int32_t slot);
    void SetGroupFlags(int32_t slot, uint32_t flags);
    uint32_t GetGroupFlags(int32_t slot) const;
    int32_t GetGroupCount(int32_t slot) const;
    // The group of a held slot, else null.
    SPhysicsParticleGroup* GroupAt(int32_t slot) const;
    // Records of particles first to end - 1 at the buffer's position, which
    // is restored afterwards; nothing when the range is bad.
    void WriteParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end);

    // ---- debug and particle drawing (pixels) ----
    void DrawDebug(uint32_t scriptFlags);
    void DrawParticles(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame, float xscale,
                          float yscale, float angle, int32_t colour, float alpha);

    CPhysicsParticleSystem* m_pParticles;
    SPhysicsParticleGroupDef m_groupDef;
    b2Shape* m_pGroupShape = nullptr;  // the pending group's shape, kept until the next shape call
    std::vector<b2Vec2> m_groupPoints;  // points of a pending polygon (metres)
    bool m_groupPolygon = false;
    std::vector<SPhysicsParticleGroup*> m_groups;  // slots; null when free

    CPhysicsContactStack m_contacts;
    SPhysicsContact* m_pCurrentContact = nullptr;
    b2World* m_pWorld;
    CPhysicsContactListener m_listener;
    CPhysicsContactFilter m_filter;
    int32_t m_updateSpeed;  // kit steps per second
    int32_t m_iterations = 10;
    float m_scale;          // metres per pixel
    bool m_paused = false;
    SPhysicsCategory m_categories[PHYSICS_CATEGORY_COUNT];

private:
    void Init();
    void StopRunawayBodies();
};

// The current room's world, null without one.
CPhysicsWorld* Physics_CurrentWorld();
// The world a room made from the archive starts with (update speed from the
// game speed or the room speed), gravity in whole numbers.
CPhysicsWorld* Physics_CreateRoomWorld(int32_t roomSpeed, float scale, int32_t gravityX, int32_t gravityY);
// Kit steps per second of a new world: the game speed when one is set, else the room speed.
int32_t Physics_DefaultUpdateSpeed(int32_t roomSpeed);

// ---- checks before kit calls ----
// Reports a failed kit check the way the kit's own check would: the check's
// text and one blank, as a non-fatal runtime error. Answers false.
bool Physics_CheckFailed(const char* check);
// Points the checks' reports at the runner ("-debug", the options' "Debug" key).
void Physics_InstallAssertHandler();
// Finite and within the range the kit's single precision can place.
bool Physics_IsSane(float v);
constexpr float PHYSICS_HUGE = 1.0e9f;
