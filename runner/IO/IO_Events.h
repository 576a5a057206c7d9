// The keyboard and mouse passes of the frame step: Keyboard, KeyPress and
// KeyRelease events from the key flags, then (after the gestures) the Mouse
// events of device 0: buttons under the pointer and globally, enter and
// leave, and the wheel.
#pragma once
#include <cstdint>

void HandleKeyboard();
void HandleMouse();

// Every instance of the objects with the event (type, subtype).
void IO_DispatchKeyboard(int32_t subtype);
void IO_DispatchKeyPress(int32_t subtype);
void IO_DispatchKeyRelease(int32_t subtype);
void IO_DispatchMouse(int32_t subtype);
// Only the instances that cover the pass's pointer position.
void IO_DispatchMouseAtPointer(int32_t subtype);
void IO_DispatchMouseEnterLeave();
