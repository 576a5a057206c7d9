// Keyboard and mouse instance events.
#include "Graphics/Graphics_AppSurface.h"
#include "IO/IO_Events.h"

#include <initializer_list>

#include "Debug/Profiler.h"
#include "Devize/Devize_Header.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Run/Run_EventWalk.h"

namespace {

// Room position of device 0, taken once per mouse pass.
int32_t s_pointerX = 0, s_pointerY = 0;

void Dispatch(int32_t type, int32_t subtype) {
    const int64_t pass = Run_BeginPass();
    Run_ForEachEventInstance(type, subtype, pass,
                             [&](CInstance* i) { PerformInstanceEvent(i, i, type, subtype); });
}

bool UnderPointer(CInstance* instance) {
    return CInstance::CollisionPoint(instance, true, float(s_pointerX), float(s_pointerY)) != 0;
}

bool HeldOrPressed(int32_t button) { return IO_MouseButtonIsDown(button, 0) || IO_MouseButtonPressed(button, 0); }

void HeldBlock() {
    bool any = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (!HeldOrPressed(b)) continue;
        any = true;
        IO_DispatchMouseAtPointer(b - 1);
        IO_DispatchMouse(49 + b);
    }
    if (!any) IO_DispatchMouseAtPointer(3);
}

void PressedBlock() {
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonPressed(b, 0)) continue;
        IO_DispatchMouseAtPointer(3 + b);
        IO_DispatchMouse(12);
        IO_DispatchMouse(52 + b);
    }
}

void ReleasedBlock() {
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        IO_DispatchMouseAtPointer(6 + b);
        IO_DispatchMouse(13);
        IO_DispatchMouse(55 + b);
    }
}

}  // namespace

void IO_DispatchKeyboard(int32_t subtype) { Dispatch(EVENT_KEYBOARD, subtype); }
void IO_DispatchKeyPress(int32_t subtype) { Dispatch(EVENT_KEYPRESS, subtype); }
void IO_DispatchKeyRelease(int32_t subtype) { Dispatch(EVENT_KEYRELEASE, subtype); }
void IO_DispatchMouse(int32_t subtype) { Dispatch(EVENT_MOUSE, subtype); }

void IO_DispatchMouseAtPointer(int32_t subtype) {
    const int64_t pass = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_MOUSE, subtype, pass, [&](CInstance* i) {
        if (UnderPointer(i)) PerformInstanceEvent(i, i, EVENT_MOUSE, subtype);
    });
}

void IO_DispatchMouseEnterLeave() {
    // One test per instance, even when its object has both events: the stamp
    // marks it tested.
    const int64_t stamp = Run_BeginPass();
    for (int32_t subtype : {10, 11}) {
        Run_ForEachEventInstance(EVENT_MOUSE, subtype, stamp - 1, [&](CInstance* i) {
            i->creationSerial = stamp;
            const uint16_t s = UnderPointer(i) ? 1 : 2;
            i->mouseOverState = uint16_t(s + 4 * (s ^ (i->mouseOverState & 3)));
        });
    }
    for (int32_t subtype : {10, 11}) {
        const uint16_t want = subtype == 10 ? 0x5 : 0xA;
        const int64_t pass = Run_BeginPass();
        Run_ForEachEventInstance(EVENT_MOUSE, subtype, pass, [&](CInstance* i) {
            if ((i->mouseOverState & want) == want) PerformInstanceEvent(i, i, EVENT_MOUSE, subtype);
        });
    }
}

void HandleKeyboard() {
    int32_t anyHeld = 0, anyPressed = 0;
    int32_t anyReleased = g_InputState.key0Released;
    for (int32_t key = 8; key < IO_KEY_COUNT; ++key) {
        const bool pressed = IO_KeyPressed(key);
        if (IO_KeyDown(key) || pressed) {
            IO_DispatchKeyboard(key);
            if (pressed) {
                IO_DispatchKeyPress(key);
                anyPressed = 1;
            }
            anyHeld = 1;
        }
        if (IO_KeyReleased(key)) {
            IO_DispatchKeyRelease(key);
            anyReleased = 1;
        }
    }
    IO_DispatchKeyboard(anyHeld);
    IO_DispatchKeyPress(anyPressed);
    IO_DispatchKeyRelease(anyReleased);
}

void HandleMouse() {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleMouse);
    HandleGestures();
    s_pointerX = IO_DeviceMouseX(0);
    s_pointerY = IO_DeviceMouseY(0);
    if (g_ArchiveGeneration2) {
        PressedBlock();
        HeldBlock();
    } else {
        HeldBlock();
        PressedBlock();
    }
    ReleasedBlock();
    IO_DispatchMouseEnterLeave();
    if (IO_MouseWheelUp(0)) IO_DispatchMouse(60);
    if (IO_MouseWheelDown(0)) IO_DispatchMouse(61);
}
