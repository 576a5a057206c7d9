// Stand-ins for the services of other areas that the built-in variables read
// and write and that are not built yet: the frame loop's pacing values and room
// change request, the view bounds and display values of graphics, the mouse and
// keyboard state, the date, the directories of the platform and the file
// helpers, the platform variables, and the physics objects of instances. The
// rooms, their backgrounds, views and layers are the room area's own.
//
// Each keeps its state in plain globals that tests set. The names are those the
// owning areas give these services, so that their own definitions replace the
// ones here one for one.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_View.h"  // GR_MarkViewBoundsDirty, GR_ViewBoundsStale
#include "Platform/Timing.h"

class CInstance;

// ---- frame loop: delta_time and fps (Run/Run_Frame.h), room changes (Run/Run_Switch.h),
// async_load (Run/Run_Async.h) ----

// ---- graphics ----------------------------------------------------------------------
extern int32_t GR_ApplicationSurface;
extern float GR_MeasuredFrameRate;
extern int32_t GR_DisplayAA;  // the display's antialiasing level

// ---- input -------------------------------------------------------------------------
constexpr int32_t IO_DEVICE_COUNT = 10;
extern int32_t IO_EventData;  // ds_map id of the gesture event being performed, -1 none
// Per device 0 ... 9: position in room space and buttons (tests set them).
extern int32_t IO_StandInMouseX[IO_DEVICE_COUNT], IO_StandInMouseY[IO_DEVICE_COUNT];
int32_t IO_DeviceMouseX(int32_t device);  // 0 for other devices
int32_t IO_DeviceMouseY(int32_t device);
int32_t IO_MouseButtonDown(int32_t device);
int32_t IO_MouseLastButton(int32_t device);
// Store the button for device 0 ... 9 when it is 1 ... 3.
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);  // kept only when at most 255
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);
const char* IO_GetKeyboardString();  // never null
void IO_SetKeyboardString(const char* text);  // null empties it
void IO_StandInReset();

// Touch devices as the platform shell publishes them each refresh.
extern int32_t IO_DeviceDown[IO_DEVICE_COUNT];      // 1 down, 0 up
extern int32_t IO_DevicePrevious[IO_DEVICE_COUNT];  // the down words of the previous step
extern int32_t IO_DeviceRawX[IO_DEVICE_COUNT], IO_DeviceRawY[IO_DEVICE_COUNT];  // display pixels
// Stores the device's raw position; device 0 is also the mouse.
void IO_UpdateMousePos(int32_t device, int32_t x, int32_t y);
// One entry of the per-frame touch list.
struct STouchEntry {
    uint32_t flags;
    int32_t x, y;
    int32_t device;  // -1 without one
};
constexpr int32_t IO_TOUCH_LIST_SIZE = 128;
extern STouchEntry IO_TouchList[IO_TOUCH_LIST_SIZE];
// A physical key held (true) or let go; the shell's keyboard.
void IO_KeyEvent(int32_t key, bool down);
extern bool IO_KeyHeld[256];
// Button 1 (left) or -1 (any) of a device: held, went down this step, went up.
bool IO_MouseCheckButton(int32_t device, int32_t button);
bool IO_MouseCheckButtonPressed(int32_t device, int32_t button);
bool IO_MouseCheckButtonReleased(int32_t device, int32_t button);
// The step's start: the down words become the previous ones.
void IO_StandInStep();

// The virtual key table: 128 slots; a key's script handle is its slot + 1.
struct SVirtualKey {
    uint16_t flags;  // bit 0 active, bit 1 shown
    int16_t slot;
    int32_t x, y, right, bottom, width, height;
    int32_t u, v;
    int32_t keyCode;
    int32_t mouseButton;
};
constexpr int32_t IO_VIRTUAL_KEY_COUNT = 128;
extern SVirtualKey IO_VirtualKeys[IO_VIRTUAL_KEY_COUNT];
// The first slot whose flags are 0, -1 when all are in use.
int32_t IO_VirtualKeyAlloc();
void IO_VirtualKeyDelete(int32_t slot);
void IO_VirtualKeyDeleteAll();

// ---- date, directories, platform ----------------------------------------------------
// Directories and paths as new tracked texts (Code_Free them).
char* File_TempDirectory();
char* Filename_Directory(const char* path);  // the text before the last '/' or '\\'
extern const char* Platform_StandInTempDirectory;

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
