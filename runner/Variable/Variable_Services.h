// Stand-ins for the services of other areas that the built-in variables read
// and write and that are not built yet: the frame loop's pacing values and room
// change request, the view bounds and display values of graphics, the room
// positions of the pointer devices, the date, the directories of the platform and the file
// helpers, the platform variables, and the physics objects of instances. The
// rooms, their backgrounds, views and layers are the room area's own.
//
// Each keeps its state in plain globals that tests set. The names are those the
// owning areas give these services, so that their own definitions replace the
// ones here one for one.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_View.h"  // GR_MarkViewBoundsDirty, GR_ViewBoundsStale
#include "IO/IO_Main.h"              // IO_DEVICES
#include "Platform/Timing.h"

class CInstance;

// ---- frame loop: delta_time and fps (Run/Run_Frame.h), room changes (Run/Run_Switch.h),
// async_load (Run/Run_Async.h) ----

// ---- graphics ----------------------------------------------------------------------
extern float GR_MeasuredFrameRate;
extern int32_t GR_DisplayAA;  // the display's antialiasing level

// ---- input -------------------------------------------------------------------------
// Per device 0 ... 9: the raw position in device space (the shell and tests set them).
extern int32_t IO_StandInMouseX[IO_DEVICES], IO_StandInMouseY[IO_DEVICES];

// ---- physics -----------------------------------------------------------------------
constexpr uint32_t PHYSICS_BODY_AWAKE = 0x2;
constexpr uint32_t PHYSICS_BODY_BULLET = 0x8;
constexpr uint32_t PHYSICS_BODY_FIXED_ROTATION = 0x10;
constexpr uint32_t PHYSICS_BODY_ACTIVE = 0x20;
constexpr int32_t PHYSICS_BODY_STATIC = 0, PHYSICS_BODY_KINEMATIC = 1, PHYSICS_BODY_DYNAMIC = 2;

// The kit body's fields (metres, radians, seconds).
struct SPhysicsBody {
    int32_t type = PHYSICS_BODY_DYNAMIC;
    uint32_t flags = PHYSICS_BODY_AWAKE | PHYSICS_BODY_ACTIVE;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    float localCentreX = 0.0f, localCentreY = 0.0f;
    float worldCentreX = 0.0f, worldCentreY = 0.0f;
    float linearVelocityX = 0.0f, linearVelocityY = 0.0f;
    float angularVelocity = 0.0f;
    float mass = 0.0f, inertia = 0.0f;  // inertia about the centre of mass
    float linearDamping = 0.0f, angularDamping = 0.0f;
};

// The physics object an instance's pPhysicsObject points at.
class CPhysicsObject {
public:
    SPhysicsBody* m_pBody = nullptr;
    float m_prevX = 0.0f, m_prevY = 0.0f;  // metres

    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearVelocity(float vx, float vy);  // metres per second
    void SetPosition(float x, float y);          // metres
    void SetRotation(float degrees);
};
void PhysicsBody_SetActive(SPhysicsBody* body, bool active);
void PhysicsBody_SetFixedRotation(SPhysicsBody* body, bool fixed);

// The room's physics world (SRunRoom::physicsWorld points at one); its scale is
// Physics_WorldScale's. Holds the current collision contact.
class CPhysicsWorld {
public:
    CInstance* m_pContactInstance = nullptr;
    int32_t m_contactCount = 0;
    float m_contactX[2] = {}, m_contactY[2] = {};  // pixels
    float m_normalX = 0.0f, m_normalY = 0.0f;

    int32_t GetContactCount(CInstance* instance);
    bool GetContactPoint(CInstance* instance, int32_t n, float* x, float* y);
    bool GetContactNormal(CInstance* instance, int32_t n, float* x, float* y);
};
