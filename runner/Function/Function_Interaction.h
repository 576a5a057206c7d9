// The interaction built-ins: keys, mouse buttons and devices, the on-screen
// keyboard, dialogs, splash and show, the high-score table, and the names this
// platform keeps without acting on them.
#pragma once
#include <cstdint>

struct SValue;

// Button rules of mouse_check_button and device_mouse_check_button: 0 none,
// -1 any, 1 ... 3 that button; result real 0 or 1.
void IO_MouseCheckButton(SValue& result, int32_t button, int32_t device);
void IO_MouseCheckButtonPressed(SValue& result, int32_t button, int32_t device);
void IO_MouseCheckButtonReleased(SValue& result, int32_t button, int32_t device);
// keyboard_check for compiled code: 0 or 1.
double keyboard_check_native(int32_t key);

// Group "Interaction..": with the newer-format flag the on-screen keyboard and
// then the gesture built-ins, else the joystick names.
void Interaction_RegisterFunctions();
