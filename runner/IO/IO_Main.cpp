// The input state, its pending keyboard copy, the key event queue and the
// per-frame input step.
#include "IO/IO_Main.h"

#include <cstdint>
#include <cstring>

#include "Base/IniFile.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Record.h"
#include "IO/IO_VirtualKey.h"
#include "IO/InputQuery.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"
#include "Platform/UTF8.h"

// The published input state that the query functions read; the input step rewrites it once per
// frame, from the pending copy and the raw button words.
SInputState g_InputState;
// Read from the ini by IO_ReadTouchOptions; stays 0 when no ini is given or the key is absent.
int32_t IO_ClickOnTap = 0;
int32_t IO_EventData = -1;
// DoubleClicks reads the time through this pointer and compares gaps against kDoubleClickInterval,
// which is in microseconds, so any replacement clock must count in the same unit.
int64_t (*IO_Clock)() = Timing_Time;

namespace {

// The keyboard fields key events and the on-screen keyboard write; the input
// step publishes them once per frame.
struct SPendingInput {
    uint32_t lastChar = 0;
    // One slot more than the maximum length, so a full string still has room for its terminating
    // 0.
    uint32_t keyboardString[IO_KEYBOARD_STRING_MAX + 1] = {};
    int32_t lastKey = 0;
    uint32_t currentKey = 0;
    // Set by key-down events and IO_SetNextHeld, and cleared after each publish, so a key counts
    // as held only if something set it during that step.
    uint8_t nextHeld[IO_KEY_COUNT] = {};
    // Marks keys that already took an event this step; a second event for the same key waits for
    // the next step.
    uint8_t processed[IO_KEY_COUNT] = {};
    bool started = false;
};
SPendingInput s_pending;

struct SKeyEvent {
    SKeyEvent* next;
    int32_t kind;  // 0 down, 1 up
    int32_t key;   // already through the key map
    uint32_t character;
};
SKeyEvent* s_queueHead = nullptr;
SKeyEvent* s_queueTail = nullptr;
SKeyEvent* s_freeEvents = nullptr;  // spent records, reused before allocating

// Written by the shell: bit b is button b+1, so a word of 5 holds buttons 1 and 3. DoubleClicks
// may rewrite it before it is read.
int32_t s_rawButtons[IO_DEVICES] = {};
// The word as of the last step, compared bit by bit to raise the pressed and released flags.
int32_t s_previousRaw[IO_DEVICES] = {};
// Latched by IO_QueueWheel until the next step; several notches in one frame still give a single
// flag.
uint8_t s_pendingWheelUp[IO_DEVICES] = {};
uint8_t s_pendingWheelDown[IO_DEVICES] = {};

constexpr int64_t kDoubleClickInterval = 300000;  // microseconds
bool s_doubleClick = true;
// Kept apart from s_previousRaw because it holds the word before any double-click rewrite, so a
// press is detected from what the shell reported.
int32_t s_seenRaw[IO_DEVICES] = {};
// No press counted yet: the first press of a device is never a double click,
// however soon after start-up it comes.
constexpr int64_t kNoPress = INT64_MIN;
int64_t s_lastPress[IO_DEVICES] = {kNoPress, kNoPress, kNoPress, kNoPress, kNoPress,
                                   kNoPress, kNoPress, kNoPress, kNoPress, kNoPress};

// A phone of this display size shows 163 pixels per inch.
float s_dpiX = 163.0f, s_dpiY = 163.0f;

// Grows only and is reused, so the pointer IO_GetKeyboardString returns stays valid only until its
// next call.
char* s_keyboardText = nullptr;  // IO_GetKeyboardString's buffer
size_t s_keyboardTextSize = 0;

bool IsKey(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }
bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICES; }
// Buttons are numbered from 1, and arrays are indexed by button - 1.
bool IsButton(int32_t button) { return button >= 1 && button <= IO_BUTTONS; }

// Takes a spent record off the free list when one is there; its fields keep old values, so the
// caller sets every field.
SKeyEvent* NewEvent() {
    if (SKeyEvent* e = s_freeEvents) {
        s_freeEvents = e->next;
        return e;
    }
    return new SKeyEvent;
}

// Deletes every record in the list and leaves the head null.
void FreeList(SKeyEvent*& head) {
    while (SKeyEvent* e = head) {
        head = e->next;
        delete e;
    }
}

// keyboard_string editing for one key-down event.
void EditKeyboardString(int32_t key, uint32_t character) {
    // The length lives in the published state and is edited in place, while the characters go into
    // the pending copy.
    int32_t& length = g_InputState.keyboardStringLength;
    uint32_t* text = s_pending.keyboardString;
    // Backspace is recognised by either the character or the key code being 8; on an empty string
    // it does nothing.
    if (character == 8 || key == 8) {
        if (text[0] != 0 && length > 0) --length;
    } else if (character >= 32 && length < IO_KEYBOARD_STRING_MAX - 1) {
        // A full string takes no more characters (backspace still works)
        // rather than starting over.
        text[length++] = character;
    }
    text[length] = 0;
}

// The pending string as UTF-8, for the diagnostic line of a processed key.
const char* PendingText() {
    // Four bytes per character covers any UTF-8 code point. The static buffer is overwritten on
    // each call.
    static char text[(IO_KEYBOARD_STRING_MAX + 1) * 4];
    char* cursor = text;
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_MAX && s_pending.keyboardString[i] != 0; ++i)
        UTF8_PutChar(&cursor, s_pending.keyboardString[i]);
    *cursor = '\0';
    return text;
}

void DoubleClicks() {
    for (int32_t d = 0; d < IO_DEVICES; ++d) {
        const int32_t word = s_rawButtons[d];
        // Only a rising edge of bit 0 counts as a press; a held button does not repeat.
        const bool press = (word & 1) && !(s_seenRaw[d] & 1);
        s_seenRaw[d] = word;
        if (!press) continue;
        const int64_t now = IO_Clock();
        // The now >= check ignores a clock that went backwards. Example: presses at 1,000,000 and
        // 1,250,000 differ by 250,000, under 300,000, so the second is a double. The time of that
        // second press is not stored, so a third press at 1,290,000 is also a double.
        if (s_lastPress[d] != kNoPress && now >= s_lastPress[d] && now - s_lastPress[d] < kDoubleClickInterval) {
            // The second press of a quick double tap reads as the right button
            // for as long as the touch lasts.
            s_rawButtons[d] = int32_t(2u | 0x80000000u);
        } else {
            // Only a press that is not a double becomes the new reference time.
            s_lastPress[d] = now;
        }
    }
}

// The pending fields start from the published ones, once: at the first step,
// or earlier when text arrives before it (which would otherwise be lost).
void StartPending() {
    // Runs once, so later calls never overwrite text that already arrived.
    if (s_pending.started) return;
    const SInputState& s = g_InputState;
    s_pending.started = true;
    s_pending.lastChar = s.lastChar;
    memcpy(s_pending.keyboardString, s.keyboardString, sizeof s.keyboardString);
    s_pending.lastKey = s.lastKey;
    s_pending.currentKey = s.currentKey;
}

void ProcessKeyEvents() {
    SInputState& s = g_InputState;
    StartPending();
    memset(s_pending.processed, 0, sizeof s_pending.processed);
    // Like the other one-frame flags, this one is cleared at the start of each step.
    s.key0Released = 0;

    // The whole queue is detached, so deferred events can be put back in front of anything queued
    // after this step.
    SKeyEvent* taken = s_queueHead;
    s_queueHead = s_queueTail = nullptr;
    SKeyEvent* requeued = nullptr;  // put back in front of the queue, latest first
    while (SKeyEvent* e = taken) {
        taken = e->next;
        const int32_t k = e->key;
        // A key that the key map sent out of range is dropped, and its record is recycled.
        if (!IsKey(k)) {
            e->next = s_freeEvents;
            s_freeEvents = e;
            continue;
        }
        // Example: a key goes down and up within one frame. The down is published this step, and
        // the up is processed in the next one, so both the press and the release are seen.
        if (s_pending.processed[k]) {
            g_pDebugConsole->Output("Key already processed this frame, queueing for next frame..\n");
            e->next = requeued;
            requeued = e;
            continue;
        }
        if (e->kind == 1) {
            // Releasing the current key clears currentKey. A kind other than 0 or 1 changes
            // nothing, but it is still logged and recycled.
            if (uint32_t(k) == s_pending.currentKey) s_pending.currentKey = 0;
            s_pending.nextHeld[k] = 0;
            s_pending.processed[k] = 1;
        } else if (e->kind == 0) {
            s_pending.nextHeld[k] = 1;
            s_pending.processed[k] = 1;
            EditKeyboardString(k, e->character);
            s_pending.lastChar = e->character;
        }
        g_pSilentConsole->Output(
            "[RUNNER] IO KEY PROCESSED. Type: %d. ID: %d. Last char: %d. New char: %d. Last key: %d. Current key: %d. "
            "Down: %d. Pressed: %d. Released: %d.\nCurrent input: %s.\n",
            e->kind, k, int(s_pending.lastChar), int(e->character), int(s_pending.currentKey), int(s.currentKey),
            s_pending.nextHeld[k], s.keyPressed[k], s.keyReleased[k], PendingText());
        e->next = s_freeEvents;
        s_freeEvents = e;
    }
    // The deferred chain is spliced back in front of the queue. The tail is set only when the
    // queue was empty.
    if (requeued) {
        SKeyEvent* last = requeued;
        while (last->next) last = last->next;
        last->next = s_queueHead;
        s_queueHead = requeued;
        if (!s_queueTail) s_queueTail = last;
    }

    // Pressed and released come from comparing the new held set with the held set published last
    // step.
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        if (s_pending.nextHeld[k] && !s.keyHeld[k]) {
            g_pSilentConsole->Output("[RUNNER] IO KEY PRESSED. Key: %d.", k);
            s.keyPressed[k] = 1;
        } else if (!s_pending.nextHeld[k] && s.keyHeld[k]) {
            g_pSilentConsole->Output("[RUNNER] IO KEY RELEASED. Key: %d.", k);
            if (uint32_t(k) == s_pending.currentKey) s_pending.currentKey = 0;
            s.keyReleased[k] = 1;
            if (k == 0) s.key0Released = 1;
        }
    }
    // Publishing happens after the edge detection, which needs the old keyHeld values.
    s.lastChar = s_pending.lastChar;
    memcpy(s.keyboardString, s_pending.keyboardString, sizeof s.keyboardString);
    memcpy(s.keyHeld, s_pending.nextHeld, sizeof s.keyHeld);
    s.lastKey = s_pending.lastKey;
    s.currentKey = s_pending.currentKey;
    // A key stays held only while something sets it again in each step.
    memset(s_pending.nextHeld, 0, sizeof s_pending.nextHeld);

    // Buttons get the same treatment from the raw words. The pressed and released flags are only
    // set here; IO_Update cleared them before this step.
    for (int32_t d = 0; d < IO_DEVICES; ++d) {
        const int32_t word = s_rawButtons[d];
        for (int32_t b = 0; b < IO_BUTTONS; ++b) {
            const uint8_t now = (word >> b) & 1;
            s.buttonHeld[d][b] = now;
            if (now != ((s_previousRaw[d] >> b) & 1)) {
                if (now) s.buttonPressed[d][b] = 1;
                else s.buttonReleased[d][b] = 1;
            }
        }
        s_previousRaw[d] = word;
        if (s_pendingWheelUp[d]) s.wheelUp[d] = 1;
        if (s_pendingWheelDown[d]) s.wheelDown[d] = 1;
        s_pendingWheelUp[d] = s_pendingWheelDown[d] = 0;
    }
}

// DoubleClicks runs before ProcessKeyEvents, so the rewritten word is the one that button edge
// detection sees.
void ApplyInput() {
    if (s_doubleClick) DoubleClicks();
    VirtualKey_Update();
    ProcessKeyEvents();
    Gamepad_Update();
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------

void IO_Init() {
    VirtualKey_ClearTouchReports();
    // IO_Clear runs before the key map is reset to identity.
    IO_Clear();
    IO_KeyMapReset();
    IO_RecordOpen();
    VirtualKey_CreateSlots();
}

void IO_Quit() {
    Gamepad_Quit();
    InputQuery_Clear();  // a request of this run is not answered into the next
    IO_RecordClose();
    VirtualKey_FreeSlots();
    // Both the queued records and the spent ones are deleted.
    FreeList(s_queueHead);
    s_queueTail = nullptr;
    FreeList(s_freeEvents);
    delete[] s_keyboardText;
    s_keyboardText = nullptr;
    s_keyboardTextSize = 0;
    // The next run starts from a fresh state, as a new process would.
    g_InputState = SInputState{};
    s_pending = SPendingInput{};
    memset(s_rawButtons, 0, sizeof s_rawButtons);
    memset(s_previousRaw, 0, sizeof s_previousRaw);
    memset(s_seenRaw, 0, sizeof s_seenRaw);
    for (int64_t& press : s_lastPress) press = kNoPress;
    s_doubleClick = true;
    IO_EventData = -1;
    // A game's gesture settings (gesture_tap_count ...) and its last touches are
    // its own: the next run recognises gestures as a fresh process would.
    Gesture_FreeAll();
    g_GestureSettings = SGestureSettings{};
}

// Clears the published keyboard fields, but for pointers only device 0. Only the first character
// of the pending string is cleared, which is enough to make it read as empty.
void IO_Clear() {
    SInputState& s = g_InputState;
    s.keyboardString[0] = 0;
    s.keyboardStringLength = 0;
    s_pending.keyboardString[0] = 0;
    s.lastKey = 0;
    s.currentKey = 0;
    s.lastChar = 0;
    s.key0Released = 0;
    memset(s.keyHeld, 0, sizeof s.keyHeld);
    memset(s.keyPressed, 0, sizeof s.keyPressed);
    memset(s.keyReleased, 0, sizeof s.keyReleased);
    s.lastButton[0] = s.currentButton[0] = 0;
    memset(s.buttonHeld[0], 0, IO_BUTTONS);
    memset(s.buttonPressed[0], 0, IO_BUTTONS);
    memset(s.buttonReleased[0], 0, IO_BUTTONS);
    s.wheelUp[0] = s.wheelDown[0] = 0;
}

// The one-frame flags are cleared first; playback or live input then sets them again. Recording
// runs last, so it stores the frame's final values.
void IO_Update() {
    SInputState& s = g_InputState;
    memset(s.keyPressed, 0, sizeof s.keyPressed);
    memset(s.keyReleased, 0, sizeof s.keyReleased);
    memset(s.buttonPressed, 0, sizeof s.buttonPressed);
    memset(s.buttonReleased, 0, sizeof s.buttonReleased);
    memset(s.wheelUp, 0, sizeof s.wheelUp);
    memset(s.wheelDown, 0, sizeof s.wheelDown);
    if (IO_Playback) IO_PlaybackRead();
    else ApplyInput();
    if (IO_Recording) IO_RecordWrite();
}

// ---- shell feed ---------------------------------------------------------------------------

void IO_SetRawButtons(int32_t device, int32_t word) {
    // An out-of-range device is ignored when setting and reads as 0.
    if (IsDevice(device)) s_rawButtons[device] = word;
}
int32_t IO_GetRawButtons(int32_t device) { return IsDevice(device) ? s_rawButtons[device] : 0; }

void IO_SetDevicePosition(int32_t device, int32_t x, int32_t y) {
    if (!IsDevice(device)) return;
    g_InputState.deviceX[device] = x;
    g_InputState.deviceY[device] = y;
    // Device 0 is mirrored into its own pair of fields.
    if (device == 0) {
        g_InputState.device0X = x;
        g_InputState.device0Y = y;
    }
}

void IO_AddTouchReport(int32_t x, int32_t y, int32_t device) { VirtualKey_AddTouchReport(x, y, device); }

// The key is held for the next step only; it has to be called again each frame to stay down.
void IO_HoldKey(int32_t key) { IO_SetNextHeld(key); }

void IO_QueueWheel(int32_t device, bool up) {
    if (!IsDevice(device)) return;
    if (up) s_pendingWheelUp[device] = 1;
    else s_pendingWheelDown[device] = 1;
}

void IO_SetDisplayDpi(float x, float y) {
    // Values of zero or below are ignored, so the previous figure is kept.
    if (x > 0) s_dpiX = x;
    if (y > 0) s_dpiY = y;
}
float IO_DisplayDpiX() { return s_dpiX; }
float IO_DisplayDpiY() { return s_dpiY; }

// ---- keyboard -----------------------------------------------------------------------------

void IO_QueueKeyEvent(int32_t kind, int32_t key, uint32_t character) {
    SKeyEvent* e = NewEvent();
    e->next = nullptr;
    e->kind = kind;
    // The key is mapped when it is queued, so a later change to the key map does not affect events
    // already waiting.
    e->key = IO_KeyMapGet(key);
    e->character = character;
    // Adding at the tail keeps events in arrival order.
    if (s_queueTail) s_queueTail->next = e;
    else s_queueHead = e;
    s_queueTail = e;
}

// Replaces the whole pending string instead of editing it. The count is clamped to
// 0..IO_KEYBOARD_STRING_MAX, and null characters count as none.
void IO_SetTextInput(const uint32_t* characters, int32_t count) {
    StartPending();
    int32_t n = count < 0 ? 0 : (count > IO_KEYBOARD_STRING_MAX ? IO_KEYBOARD_STRING_MAX : count);
    if (!characters) n = 0;
    for (int32_t i = 0; i < n; ++i) s_pending.keyboardString[i] = characters[i];
    s_pending.keyboardString[n] = 0;
    g_InputState.keyboardStringLength = n;
    // On empty input lastChar keeps its value, but lastKey and currentKey are still set from it.
    if (n > 0) s_pending.lastChar = characters[n - 1];
    s_pending.lastKey = int32_t(s_pending.lastChar);
    s_pending.currentKey = s_pending.lastChar;
}

int32_t IO_GetLastChar() { return int32_t(g_InputState.lastChar); }
void IO_SetLastChar(int32_t character) { g_InputState.lastChar = uint32_t(character); }
int32_t IO_GetLastKey() { return g_InputState.lastKey; }
void IO_SetLastKey(int32_t key) { g_InputState.lastKey = key; }
int32_t IO_GetCurrentKey() { return int32_t(g_InputState.currentKey); }
void IO_SetCurrentKey(int32_t key) {
    // Out-of-range values are ignored.
    if (IsKey(key)) g_InputState.currentKey = uint32_t(key);
}

const char* IO_GetKeyboardString() {
    const uint32_t* text = g_InputState.keyboardString;
    size_t n = 0;
    while (n < IO_KEYBOARD_STRING_MAX + 1 && text[n] != 0) ++n;
    // Up to four UTF-8 bytes per character plus the terminator; for example, 3 characters need 13
    // bytes.
    const size_t need = n * 4 + 1;
    if (need > s_keyboardTextSize) {
        delete[] s_keyboardText;
        s_keyboardText = new char[need];
        s_keyboardTextSize = need;
    }
    char* cursor = s_keyboardText;
    for (size_t i = 0; i < n; ++i) UTF8_PutChar(&cursor, text[i]);
    *cursor = '\0';
    return s_keyboardText;
}

void IO_SetKeyboardString(const char* text) {
    SInputState& s = g_InputState;
    int32_t n = 0;
    if (text) {
        n = UTF8_Length(text);
        // The length is counted in characters, not bytes, and is capped at IO_KEYBOARD_STRING_MAX.
        if (n > IO_KEYBOARD_STRING_MAX) n = IO_KEYBOARD_STRING_MAX;
        const char* cursor = text;
        for (int32_t i = 0; i < n; ++i) s.keyboardString[i] = UTF8_GetChar(&cursor);
    }
    s.keyboardString[n] = 0;
    s.keyboardStringLength = n;
    // The pending copy takes it too, so the next input step keeps the new text.
    memcpy(s_pending.keyboardString, s.keyboardString, sizeof s.keyboardString);
}

bool IO_KeyDown(int32_t key) { return IsKey(key) && g_InputState.keyHeld[key]; }
bool IO_KeyPressed(int32_t key) { return IsKey(key) && g_InputState.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return IsKey(key) && g_InputState.keyReleased[key]; }

void IO_KeyClear(int32_t key) {
    if (!IsKey(key)) return;
    g_InputState.keyHeld[key] = g_InputState.keyPressed[key] = g_InputState.keyReleased[key] = 0;
}

// A key outside the table passes through unchanged; ProcessKeyEvents later drops it.
int32_t IO_KeyMapGet(int32_t key) { return IsKey(key) ? g_InputState.keyMap[key] : key; }
void IO_KeyMapSet(int32_t key, int32_t value) {
    if (IsKey(key)) g_InputState.keyMap[key] = value;
}
void IO_KeyMapReset() {
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) g_InputState.keyMap[k] = k;
}

void IO_SetNextHeld(int32_t key) {
    if (IsKey(key)) s_pending.nextHeld[key] = 1;
}

// ---- pointer ------------------------------------------------------------------------------

bool IO_MouseButtonIsDown(int32_t button, int32_t device) {
    // Out-of-range buttons or devices read as false.
    return IsButton(button) && IsDevice(device) && g_InputState.buttonHeld[device][button - 1];
}
bool IO_MouseButtonPressed(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && g_InputState.buttonPressed[device][button - 1];
}
bool IO_MouseButtonReleased(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && g_InputState.buttonReleased[device][button - 1];
}
bool IO_MouseWheelUp(int32_t device) { return IsDevice(device) && g_InputState.wheelUp[device]; }
bool IO_MouseWheelDown(int32_t device) { return IsDevice(device) && g_InputState.wheelDown[device]; }

void IO_MouseButtonClear(int32_t button, int32_t device) {
    if (!IsButton(button) || !IsDevice(device)) return;
    g_InputState.buttonHeld[device][button - 1] = 0;
    g_InputState.buttonPressed[device][button - 1] = 0;
    g_InputState.buttonReleased[device][button - 1] = 0;
}

int32_t IO_MouseButtonDown(int32_t device) { return IsDevice(device) ? g_InputState.currentButton[device] : 0; }
int32_t IO_MouseLastButton(int32_t device) { return IsDevice(device) ? g_InputState.lastButton[device] : 0; }
void IO_SetMouseButton(int32_t value, int32_t device) {
    // Only 1..IO_BUTTONS is accepted, so 0 cannot be set through this call.
    if (IsDevice(device) && IsButton(value)) g_InputState.currentButton[device] = value;
}
void IO_SetMouseLastButton(int32_t value, int32_t device) {
    if (IsDevice(device) && IsButton(value)) g_InputState.lastButton[device] = value;
}
// Takes effect from the next input step, when ApplyInput checks it.
void IO_SetDoubleClick(bool enabled) { s_doubleClick = enabled; }

// ---- options ------------------------------------------------------------------------------

void IO_ReadTouchOptions(IniFile* ini) {
    // A null ini gives 0.
    IO_ClickOnTap = ini ? ini->ReadInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0) : 0;
}
