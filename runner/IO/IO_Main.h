// The keyboard and pointer state of the current frame step and the input step
// that builds it once per frame: the one-frame flags cleared, then either a
// recorded frame replayed or the live input applied (double clicks, virtual
// keys, queued key events, the pointer buttons the shell reports, the pads),
// and the frame written out when recording. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_DEVICES = 10;
constexpr int32_t IO_BUTTONS = 3;
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;  // characters

// The published state; scripts and events read it. Field order is the
// recording's (see IO_Record.cpp), positions are device pixels.
struct SInputState {
    uint32_t lastChar;
    uint32_t keyboardString[IO_KEYBOARD_STRING_MAX + 1];  // zero-terminated UTF-32
    int32_t lastKey;
    uint32_t currentKey;
    uint8_t keyHeld[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t key0Released;
    int32_t lastButton[IO_DEVICES];
    int32_t currentButton[IO_DEVICES];
    uint8_t buttonHeld[IO_DEVICES][IO_BUTTONS];
    uint8_t buttonReleased[IO_DEVICES][IO_BUTTONS];
    uint8_t buttonPressed[IO_DEVICES][IO_BUTTONS];
    uint8_t wheelUp[IO_DEVICES];
    uint8_t wheelDown[IO_DEVICES];
    int32_t keyMap[IO_KEY_COUNT];
    int32_t keyboardStringLength;  // shared by the published and the pending string
    int32_t device0X, device0Y;
    int32_t deviceX[IO_DEVICES], deviceY[IO_DEVICES];
};
extern SInputState g_InputState;

// ---- life ---------------------------------------------------------------------------------
void IO_Init();
void IO_Quit();
void IO_Clear();
void IO_Update();

// ---- what the platform shell feeds, between frames --------------------------------------
// Raw button word of a pointer device: bit 0 left, 1 right, 2 middle.
void IO_SetRawButtons(int32_t device, int32_t word);
int32_t IO_GetRawButtons(int32_t device);
// Position of a pointer device in device pixels (device 0's is also copied).
void IO_SetDevicePosition(int32_t device, int32_t x, int32_t y);
// A touch report for the virtual keys: dropped when the 128 unread slots are full.
void IO_AddTouchReport(int32_t x, int32_t y, int32_t device);
// A physical key that is down now: holds it through the next input step. The
// shell calls it for every held key before each step, and queues one key-down
// event (IO_QueueKeyEvent) per press that is not a repeat.
void IO_HoldKey(int32_t key);
// A wheel step of a device, shown in the next input step.
void IO_QueueWheel(int32_t device, bool up);
// Pixels per inch of the display, which gesture distances are measured in.
void IO_SetDisplayDpi(float x, float y);
float IO_DisplayDpiX();
float IO_DisplayDpiY();

// ---- keyboard -----------------------------------------------------------------------------
// Kind 0 down, 1 up; the key goes through the key map now, the event takes
// effect at the next input step.
void IO_QueueKeyEvent(int32_t kind, int32_t key, uint32_t character);
// The on-screen keyboard's whole text.
void IO_SetTextInput(const uint32_t* characters, int32_t count);

int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);  // 0 ... 255 only
// UTF-8 text valid until the next call.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);  // null empties it

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
void IO_KeyClear(int32_t key);
int32_t IO_KeyMapGet(int32_t key);
void IO_KeyMapSet(int32_t key, int32_t value);
void IO_KeyMapReset();
// Marks the key held in the state being built for this step (virtual keys).
void IO_SetNextHeld(int32_t key);

// ---- pointer ------------------------------------------------------------------------------
bool IO_MouseButtonIsDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
void IO_MouseButtonClear(int32_t button, int32_t device);
int32_t IO_MouseButtonDown(int32_t device);
int32_t IO_MouseLastButton(int32_t device);
void IO_SetMouseButton(int32_t value, int32_t device);
void IO_SetMouseLastButton(int32_t value, int32_t device);
void IO_SetDoubleClick(bool enabled);

// ---- options ------------------------------------------------------------------------------
class IniFile;
void IO_ReadTouchOptions(IniFile* ini);
extern int32_t IO_ClickOnTap;  // "CLICK_ON_TAP", read and kept; nothing acts on it

// The clock double clicks and gestures read: Timing_Time, unless a test sets its own.
extern int64_t (*IO_Clock)();

// ds_map index of the gesture event being performed, -1 outside one.
extern int32_t IO_EventData;
