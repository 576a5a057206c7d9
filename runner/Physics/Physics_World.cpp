// The physics world of a room: creation with the room, the per-frame update
// (paths, sub-steps, copy back, contact dispatch), gravity and the checks
// that stand in for the kit's own argument checks, which would abort.
#include "Physics/Physics_World.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>

#include "Code/Code_Error.h"
#include "Debug/Profiler.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Platform/Angle.h"
#include "Run/Run_Room.h"
#include "Run/Run_State.h"

namespace {

// More kit steps than this in one frame would stall the game; the rest of the
// frame's time is dropped (update speeds that high are not useful anyway).
constexpr int32_t kMaxSubStepsPerFrame = 1000;

void ReportCheck(const char* text) {
    char message[1024];
    snprintf(message, sizeof message, "%s %s", text, "");
    Code_Error_Report(message, false);
}

void (*s_checkReporter)(const char*) = ReportCheck;

CInstance* InstanceOfBody(b2Body* body) { return reinterpret_cast<CInstance*>(body->GetUserData().pointer); }

// The physics object of the body's instance when it really holds this body.
CPhysicsObject* ObjectOfBody(b2Body* body) {
    CInstance* instance = InstanceOfBody(body);
    if (!instance) return nullptr;
    CPhysicsObject* object = PhysicsObject_Of(instance);
    return object && object->m_pBody == body ? object : nullptr;
}

}  // namespace

void Physics_InstallAssertHandler() { s_checkReporter = ReportCheck; }

bool Physics_CheckFailed(const char* check) {
    s_checkReporter(check);
    return false;
}

bool Physics_IsSane(float v) { return std::isfinite(v) && std::fabs(v) <= PHYSICS_HUGE; }

CPhysicsWorld* Physics_CurrentWorld() { return Run_CurrentRoom ? Run_CurrentRoom->physicsWorld : nullptr; }

int32_t Physics_DefaultUpdateSpeed(int32_t roomSpeed) {
    if (Run_GameSpeed.enabled && Run_GameSpeed.timer.targetRate > 0.0) {
        const double fps = Run_GameSpeed.timer.GetFPS();
        return !(fps >= 1.0) ? 1 : fps >= 2147483647.0 ? 2147483647 : int32_t(fps);
    }
    return roomSpeed;
}

CPhysicsWorld* Physics_CreateRoomWorld(int32_t roomSpeed, float scale, int32_t gravityX, int32_t gravityY) {
    auto* world = new CPhysicsWorld(Physics_DefaultUpdateSpeed(roomSpeed), scale);
    world->SetGravity(static_cast<float>(gravityX), static_cast<float>(gravityY));
    return world;
}

// ---- life ------------------------------------------------------------------------------

// Positions are divided by the scale when copied back: a room stored with a
// scale of 0 (or a non-finite one) gets 0.1 rather than NaN positions.
CPhysicsWorld::CPhysicsWorld(int32_t updateSpeed, float scale)
    : m_pWorld(new b2World(b2Vec2(0.0f, 10.0f))),
      m_listener(&m_contacts),
      m_updateSpeed(updateSpeed),
      m_scale(Physics_IsSane(scale) && scale > 0.0f ? scale : 0.1f) {
    Init();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other)
    : m_pWorld(new b2World(other.m_pWorld->GetGravity())),
      m_listener(&m_contacts),
      m_updateSpeed(other.m_updateSpeed),
      m_iterations(other.m_iterations),
      m_scale(other.m_scale) {
    Init();
}

void CPhysicsWorld::Init() {
    m_pParticles = new CPhysicsParticleSystem(m_pWorld);
    m_pWorld->SetContactListener(&m_listener);
    m_pWorld->SetContactFilter(&m_filter);
    for (int32_t k = 0; k < PHYSICS_CATEGORY_COUNT; ++k) m_categories[k] = {-1, uint64_t(1) << k, 0};
}

CPhysicsWorld::~CPhysicsWorld() {
    m_pWorld->SetContactListener(nullptr);
    // Instances keep pointers to their objects: clear them as the objects go
    // (each takes its joints' records and its body with it).
    for (b2Body* body = m_pWorld->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        if (CPhysicsObject* object = ObjectOfBody(body)) {
            InstanceOfBody(body)->pPhysicsObject = nullptr;
            delete object;
        }
        body = next;
    }
    while (b2Joint* joint = m_pWorld->GetJointList()) {
        CPhysicsJoint* record = PhysicsJoint_FindByKitJoint(joint);
        if (!record) break;  // a joint without a record is freed with the kit world
        PhysicsJoint_Delete(record);
    }
    for (SPhysicsParticleGroup*& group : m_groups)
        if (group) {
            m_pParticles->DestroyGroup(group);
            group = nullptr;
        }
    delete m_pParticles;
    delete m_pGroupShape;
    delete m_pWorld;
}

// ---- stepping --------------------------------------------------------------------------

void CPhysicsWorld::Update(int32_t roomSpeed, bool anyPaths) {
    const SProfileSection section(PROFILE_RUNNER, ePS_PhysicsWorldUpdate);
    if (roomSpeed < 1) return;
    if (anyPaths) UpdatePaths();
    if (m_paused) return;

    for (b2Body* body = m_pWorld->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        CInstance* instance = InstanceOfBody(body);
        CPhysicsObject* object = ObjectOfBody(body);
        if (object) {
            if (instance->IsDeleted()) {
                instance->pPhysicsObject = nullptr;
                delete object;
            } else {
                object->m_prevX = body->GetPosition().x;
                object->m_prevY = body->GetPosition().y;
            }
        }
        body = next;
    }

    // A frame always advances 1 / room speed seconds, in steps of at most
    // 1 / update speed.
    float d = static_cast<float>(m_updateSpeed) / static_cast<float>(roomSpeed);
    const float speed = static_cast<float>(m_updateSpeed);
    for (int32_t steps = 0; d > 0.0f && steps < kMaxSubStepsPerFrame; ++steps) {
        const float dt = d > 1.0f ? 1.0f / speed : d / speed;
        m_pWorld->Step(dt, m_iterations, m_iterations);
        m_pParticles->Step(dt, m_pWorld->GetGravity());
        d -= 1.0f;
    }
    m_pWorld->ClearForces();
    StopRunawayBodies();

    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        CPhysicsObject* object = ObjectOfBody(body);
        if (!object) continue;
        CInstance* instance = InstanceOfBody(body);
        const float a = body->GetAngle();
        float ox = object->m_offsetX, oy = object->m_offsetY;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            const float rx = ox * c - oy * s, ry = oy * c + ox * s;
            ox = rx;
            oy = ry;
        }
        instance->x = body->GetPosition().x / m_scale + ox;
        instance->y = body->GetPosition().y / m_scale + oy;
        instance->SetImageAngle(-a * kRadToDeg);
        instance->MarkMoved();
    }
    DispatchContacts();
}

// Forces, impulses and masses that are each finite can still drive a body's
// velocity past the float range, and the step then turns its position into
// NaN. Such a body goes back to where it was before the step, at rest, so that
// neither its instance nor the bodies it touches inherit the NaN.
void CPhysicsWorld::StopRunawayBodies() {
    bool reported = false;
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        const b2Vec2 p = body->GetPosition(), v = body->GetLinearVelocity();
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(body->GetAngle()) && std::isfinite(v.x) &&
            std::isfinite(v.y) && std::isfinite(body->GetAngularVelocity()))
            continue;
        const CPhysicsObject* object = ObjectOfBody(body);
        const b2Vec2 back = object ? b2Vec2(object->m_prevX, object->m_prevY) : b2Vec2(0.0f, 0.0f);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        body->SetTransform(back, std::isfinite(body->GetAngle()) ? body->GetAngle() : 0.0f);
        if (!reported) reported = !Physics_CheckFailed("b2IsValid(velocity)");
    }
}

void CPhysicsWorld::UpdatePaths() {
    SRunRoom* room = Run_CurrentRoom;
    if (!room) return;
    for (CInstance* i = room->active.first; i;) {
        CInstance* next = i->pNext;
        if (i->IsActive() && i->pPathAndTimeline && i->pPathAndTimeline->pathIndex >= 0) {
            CPhysicsObject* object = PhysicsObject_Of(i);
            const bool ended = i->AdvancePath();
            if (ended) PerformInstanceEvent(i, i, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
            // Bodies that physics does not move follow their path.
            if (object && object == PhysicsObject_Of(i) && object->GetType() != b2_dynamicBody)
                object->SetPosition(i->x * m_scale, i->y * m_scale);
        }
        i = next;
    }
}

void CPhysicsWorld::SetGravity(float gx, float gy) {
    if (!Physics_IsSane(gx) || !Physics_IsSane(gy)) {
        Physics_CheckFailed("gravity.IsValid()");
        return;
    }
    m_pWorld->SetGravity(b2Vec2(gx, gy));
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    if (!object || !object->m_pBody) return;
    b2Body* body = object->m_pBody;
    PhysicsJoint_DeleteForBody(body);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ForgetFixture(f);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) delete PhysicsFixture_FilterOf(f);
    m_pWorld->DestroyBody(body);
    object->m_pBody = nullptr;
    object->m_fixtures.clear();
}
