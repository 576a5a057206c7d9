// Stand-ins for the services of other areas that the built-in variables read
// and write and that are not built yet: the room store's current room with its
// backgrounds, views and layers, the frame loop's pacing values, the view
// bounds and display values of graphics, the mouse and keyboard state, the
// date, the directories of the platform and the file helpers, the platform
// variables, and the physics objects of instances.
//
// Each keeps its state in plain globals that tests set. The names are those the
// owning areas give these services, so that their own definitions replace the
// ones here one for one.
#pragma once
#include <cstdint>
#include <ctime>

#include "Platform/Timing.h"

class CInstance;

// ---- rooms -------------------------------------------------------------------------
constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;

struct SRoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;  // background resource, -1 none
    float x = 0.0f, y = 0.0f;
    bool htiled = false, vtiled = false;
    float hspeed = 0.0f, vspeed = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct SRoomView {
    bool visible = false;
    float xview = 0.0f, yview = 0.0f, wview = 0.0f, hview = 0.0f;
    int32_t xport = 0, yport = 0, wport = 0, hport = 0;
    float angle = 0.0f;
    int32_t hborder = 0, vborder = 0;
    int32_t hspeed = -1, vspeed = -1;
    int32_t followObject = -1;
    int32_t surfaceID = -1;
    int32_t cameraID = -1;
};

// The fields of a room the built-in variables reach.
class CRoom {
public:
    char* m_pCaption = nullptr;  // owned (String_Dup / Code_Free), null when none
    int32_t m_speed = 30;
    int32_t m_width = 0, m_height = 0;
    bool m_persistent = false;
    int32_t m_colour = 0;  // 0xBBGGRR
    bool m_showColour = false;
    SRoomBackground* m_pBackgrounds[ROOM_BACKGROUND_COUNT] = {};
    bool m_enableViews = false;
    SRoomView* m_pViews[ROOM_VIEW_COUNT] = {};
};

// The room being run and its index (null and -1 before the first room).
extern CRoom* Room_Current;
extern int32_t Room_CurrentIndex;
extern int32_t Room_CurrentView;  // the view being drawn
// Rooms 0 ... count - 1 exist; the room order runs through them in index order.
extern int32_t Room_StandInCount;
bool Room_Exists(int32_t index);
int32_t Room_First();  // -1 when there is no room
int32_t Room_Last();

// ---- layers ------------------------------------------------------------------------
class CLayer {
public:
    int32_t m_id = -1;
    bool m_dynamic = false;  // made by the runner to hold the instances of one depth
};

class CLayerManager {
public:
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    // Puts the instance on the layer: on-layer flag and layer id.
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
    // Takes the instance off its layer: both cleared.
    static void RemoveInstance(CRoom* room, CInstance* instance);
};
// The layers GetLayerFromID finds (at most 16; the room is not consulted).
void Layer_StandInAdd(int32_t id, bool dynamic);
void Layer_StandInClear();

// ---- frame loop --------------------------------------------------------------------
// When enabled, the game speed's timer replaces the room speed for pacing.
struct SRunGameSpeed {
    bool enabled = false;
    SFrameTimer timer;
};
extern SRunGameSpeed Run_GameSpeed;
extern int64_t Run_DeltaTime;  // microseconds between the last two frames
extern int32_t Run_Fps;        // frames counted in the last second
extern int32_t Run_AsyncLoad;  // ds_map id of the asynchronous event being performed, -1 none
// Requests a change to the room for the end of the step; an index that names
// no room is the fatal error "Unexisting room number: <index>".
void Command_RoomGoto(int32_t room, int32_t transitionKind);

// ---- graphics ----------------------------------------------------------------------
extern bool GR_ViewBoundsStale;  // set by GR_MarkViewBoundsDirty
void GR_MarkViewBoundsDirty();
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

// ---- date, directories, platform ----------------------------------------------------
// The broken-down local time; Date_StandInTime fixes the clock when non-zero.
extern time_t Date_StandInTime;
struct tm Date_CurrentTm();
// Directories and paths as new tracked texts (Code_Free them).
char* File_TempDirectory();
char* Filename_Directory(const char* path);  // the text before the last '/' or '\\'
const char* Platform_ExecutablePath();
const char* GetSaveDirectory();  // with a trailing '/'
extern const char* Platform_StandInSaveDirectory;
extern const char* Platform_StandInTempDirectory;
extern const char* Platform_StandInExecutablePath;
// The platform variables: os_type, os_device, os_version, os_browser,
// browser_width, browser_height, read-only.
extern int32_t Platform_StandInDevice;
extern double Platform_StandInVersion;
extern int32_t Platform_StandInDisplayWidth, Platform_StandInDisplayHeight;
void Kalto_RegisterVariables();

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
