// Minimal definitions of the services the built-in variables use until their
// areas provide them (see Variable_Services.h).
#include "Variable/Variable_Services.h"

#include <cstring>
#include <string>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/Angle.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Main.h"

// ---- graphics ----------------------------------------------------------------------

float GR_MeasuredFrameRate = 0.0f;
int32_t GR_DisplayAA = 0;

// ---- input -------------------------------------------------------------------------

int32_t IO_StandInMouseX[IO_DEVICES] = {};
int32_t IO_StandInMouseY[IO_DEVICES] = {};


// ---- date, directories, platform ----------------------------------------------------

// ---- physics -----------------------------------------------------------------------

namespace {


void Wake(SPhysicsBody* body) { body->flags |= PHYSICS_BODY_AWAKE; }

}  // namespace

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (!m_pBody || m_pBody->type == PHYSICS_BODY_STATIC) return;
    m_pBody->angularVelocity = degreesPerSecond * kDegToRadSurface;
    Wake(m_pBody);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!m_pBody) return;
    if (m_pBody->type == PHYSICS_BODY_STATIC && (vx != 0.0f || vy != 0.0f)) m_pBody->type = PHYSICS_BODY_KINEMATIC;
    m_pBody->linearVelocityX = vx;
    m_pBody->linearVelocityY = vy;
    Wake(m_pBody);
}

void CPhysicsObject::SetPosition(float x, float y) {
    if (!m_pBody) return;
    m_pBody->x = x;
    m_pBody->y = y;
    Wake(m_pBody);
}

void CPhysicsObject::SetRotation(float degrees) {
    if (!m_pBody) return;
    m_pBody->angle = degrees * kDegToRadSurface;
    Wake(m_pBody);
}

void PhysicsBody_SetActive(SPhysicsBody* body, bool active) {
    if (!body) return;
    if (active) body->flags |= PHYSICS_BODY_ACTIVE;
    else body->flags &= ~PHYSICS_BODY_ACTIVE;
}

void PhysicsBody_SetFixedRotation(SPhysicsBody* body, bool fixed) {
    if (!body) return;
    if (fixed) body->flags |= PHYSICS_BODY_FIXED_ROTATION;
    else body->flags &= ~PHYSICS_BODY_FIXED_ROTATION;
}

int32_t CPhysicsWorld::GetContactCount(CInstance* instance) {
    return (instance && instance == m_pContactInstance) ? m_contactCount : 0;
}

bool CPhysicsWorld::GetContactPoint(CInstance* instance, int32_t n, float* x, float* y) {
    if (n < 0 || n >= GetContactCount(instance) || n >= 2) return false;
    *x = m_contactX[n];
    *y = m_contactY[n];
    return true;
}

bool CPhysicsWorld::GetContactNormal(CInstance* instance, int32_t n, float* x, float* y) {
    if (n < 0 || n >= GetContactCount(instance)) return false;
    *x = m_normalX;
    *y = m_normalY;
    return true;
}
