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

int32_t GR_ApplicationSurface = -1;
float GR_MeasuredFrameRate = 0.0f;
int32_t GR_DisplayAA = 0;

// ---- input -------------------------------------------------------------------------

int32_t IO_EventData = -1;
int32_t IO_StandInMouseX[IO_DEVICE_COUNT] = {};
int32_t IO_StandInMouseY[IO_DEVICE_COUNT] = {};

namespace {

int32_t s_mouseButton[IO_DEVICE_COUNT] = {};
int32_t s_mouseLastButton[IO_DEVICE_COUNT] = {};
int32_t s_currentKey = 0, s_lastKey = 0, s_lastChar = 0;
std::string s_keyboardString;

bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }

}  // namespace

int32_t IO_DeviceMouseX(int32_t device) { return IsDevice(device) ? IO_StandInMouseX[device] : 0; }
int32_t IO_DeviceMouseY(int32_t device) { return IsDevice(device) ? IO_StandInMouseY[device] : 0; }
int32_t IO_MouseButtonDown(int32_t device) { return IsDevice(device) ? s_mouseButton[device] : 0; }
int32_t IO_MouseLastButton(int32_t device) { return IsDevice(device) ? s_mouseLastButton[device] : 0; }

void IO_SetMouseButton(int32_t button, int32_t device) {
    if (IsDevice(device) && button >= 1 && button <= 3) s_mouseButton[device] = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (IsDevice(device) && button >= 1 && button <= 3) s_mouseLastButton[device] = button;
}

int32_t IO_GetCurrentKey() { return s_currentKey; }
void IO_SetCurrentKey(int32_t key) {
    if (key <= 255) s_currentKey = key;
}
int32_t IO_GetLastKey() { return s_lastKey; }
void IO_SetLastKey(int32_t key) { s_lastKey = key; }
int32_t IO_GetLastChar() { return s_lastChar; }
void IO_SetLastChar(int32_t character) { s_lastChar = character; }
const char* IO_GetKeyboardString() { return s_keyboardString.c_str(); }
void IO_SetKeyboardString(const char* text) { s_keyboardString = text ? text : ""; }

int32_t IO_DeviceDown[IO_DEVICE_COUNT] = {};
int32_t IO_DevicePrevious[IO_DEVICE_COUNT] = {};
int32_t IO_DeviceRawX[IO_DEVICE_COUNT] = {};
int32_t IO_DeviceRawY[IO_DEVICE_COUNT] = {};
STouchEntry IO_TouchList[IO_TOUCH_LIST_SIZE] = {};
bool IO_KeyHeld[256] = {};
SVirtualKey IO_VirtualKeys[IO_VIRTUAL_KEY_COUNT] = {};

void IO_UpdateMousePos(int32_t device, int32_t x, int32_t y) {
    if (!IsDevice(device)) return;
    IO_DeviceRawX[device] = x;
    IO_DeviceRawY[device] = y;
    // Until the display-to-room mapping lands, room space is display space.
    IO_StandInMouseX[device] = x;
    IO_StandInMouseY[device] = y;
}

void IO_KeyEvent(int32_t key, bool down) {
    if (key < 0 || key > 255) return;
    IO_KeyHeld[key] = down;
    if (down) {
        IO_SetLastKey(key);
        IO_SetCurrentKey(key);
    }
}

namespace {
bool IsButton(int32_t button) { return button == 1 || button == -1; }
}  // namespace

bool IO_MouseCheckButton(int32_t device, int32_t button) {
    return IsDevice(device) && IsButton(button) && IO_DeviceDown[device] != 0;
}
bool IO_MouseCheckButtonPressed(int32_t device, int32_t button) {
    return IsDevice(device) && IsButton(button) && IO_DeviceDown[device] != 0 && IO_DevicePrevious[device] == 0;
}
bool IO_MouseCheckButtonReleased(int32_t device, int32_t button) {
    return IsDevice(device) && IsButton(button) && IO_DeviceDown[device] == 0 && IO_DevicePrevious[device] != 0;
}

void IO_StandInStep() {
    // The shell set the down words before this step; the previous ones are
    // those of the step before, moved on at the end of each step's reading.
    static int32_t seen[IO_DEVICE_COUNT] = {};
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        IO_DevicePrevious[d] = seen[d];
        seen[d] = IO_DeviceDown[d];
    }
}

int32_t IO_VirtualKeyAlloc() {
    for (int32_t slot = 0; slot < IO_VIRTUAL_KEY_COUNT; ++slot)
        if (IO_VirtualKeys[slot].flags == 0) {
            IO_VirtualKeys[slot].slot = int16_t(slot);
            return slot;
        }
    return -1;
}

void IO_VirtualKeyDelete(int32_t slot) {
    if (slot >= 0 && slot < IO_VIRTUAL_KEY_COUNT) IO_VirtualKeys[slot].flags = 0;
}

void IO_VirtualKeyDeleteAll() {
    for (SVirtualKey& key : IO_VirtualKeys) key.flags = 0;
}

void IO_StandInReset() {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) IO_DeviceDown[d] = IO_DevicePrevious[d] = IO_DeviceRawX[d] = IO_DeviceRawY[d] = 0;
    for (bool& held : IO_KeyHeld) held = false;
    IO_VirtualKeyDeleteAll();
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        IO_StandInMouseX[d] = IO_StandInMouseY[d] = 0;
        s_mouseButton[d] = s_mouseLastButton[d] = 0;
    }
    s_currentKey = s_lastKey = s_lastChar = 0;
    s_keyboardString.clear();
    IO_EventData = -1;
}

// ---- date, directories, platform ----------------------------------------------------

const char* Platform_StandInTempDirectory = "tmp";

char* File_TempDirectory() { return String_Dup(Platform_StandInTempDirectory); }

char* Filename_Directory(const char* path) {
    if (!path) return String_Dup("");
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    const char* last = (slash && backslash) ? (slash > backslash ? slash : backslash) : (slash ? slash : backslash);
    if (!last || last == path) return String_Dup("");
    const size_t n = static_cast<size_t>(last - path);
    char* text = static_cast<char*>(Code_Alloc(n + 1));
    memcpy(text, path, n);
    text[n] = '\0';
    return text;
}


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
