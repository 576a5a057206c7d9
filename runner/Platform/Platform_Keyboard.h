// The on-screen keyboard: a hidden text view whose whole text becomes the
// runner's keyboard_string. Every show or hide transition (hiding 0, hidden 1,
// showing 2, visible 3) posts one "virtual keyboard status" system event
// (Other 75). The shell supplies the real keyboard (SDL text input on the
// desktop) through a host; without one the transitions still happen at once.
#pragma once
#include <cstdint>

struct SKeyboardRect {
    double x, y, width, height;
};

// What the shell does when the keyboard is to appear or go.
struct SKeyboardHost {
    void (*show)(int32_t systemType, int32_t systemReturnKey, int32_t capitalisation);
    void (*hide)();
};
void Keyboard_SetHost(const SKeyboardHost* host);

// Game-side calls.
void IOS_KeyboardToggle(bool show, int32_t type, int32_t returnKey, int32_t capitalisation, bool predictive,
                        const uint32_t* text, int32_t length);
bool IOS_KeyboardStatus();  // showing or visible; posts nothing
double IOS_KeyboardHeight();

// The keyboard's frame and the window's, in points, and the content scale: the
// visible height is the part of the keyboard inside the window, in pixels.
void Keyboard_SetGeometry(const SKeyboardRect& keyboard, const SKeyboardRect& window, double contentScale);
// The system keyboard of a handheld, docked at the bottom of a window of that
// size in points: 216 points tall on an upright phone, 162 on a turned one;
// 264 and 352 on a tablet. A shell that stands in for a handheld shows it.
SKeyboardRect Keyboard_HandheldFrame(bool tablet, double windowWidth, double windowHeight);
// The text view's edits: typed text (UTF-8) is appended, a backspace drops one
// code point; either hands the whole text to keyboard_string.
void Keyboard_InsertText(const char* utf8);
void Keyboard_Backspace();

// What the last show asked the system for (system keyboard and return-key types).
int32_t Keyboard_SystemType();
int32_t Keyboard_SystemReturnKey();
int32_t Keyboard_Capitalisation();
int32_t Keyboard_StatusCode();
// Back to hidden with no text (runner start).
void Keyboard_Reset();

// keyboard_string from code points.
void IO_SetKeyboardStringUTF32(const uint32_t* codePoints, int32_t count);
