/*
 * Holds the one on-screen keyboard's state: its status, the keyboard and window rectangles, and
 * the text being edited. IOS_KeyboardToggle maps the game's requested types to system codes and
 * passes them to the installed host. It then moves the status through two transitions, and each
 * transition posts a status event carrying the visible height. The shell reports geometry through
 * Keyboard_SetGeometry and edits through Keyboard_InsertText and Keyboard_Backspace. After each
 * edit the whole UTF-32 text is re-encoded as UTF-8 and becomes keyboard_string.
 */
#include "Platform/Platform_Keyboard.h"

#include <algorithm>
#include <string>

#include "IO/IO_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_IOS.h"
#include "Platform/UTF8.h"
#include "Support/Support_DsMap.h"

namespace {

// These values are also what Keyboard_StatusCode returns and what StatusText names.
constexpr int32_t KB_HIDING = 0, KB_HIDDEN = 1, KB_SHOWING = 2, KB_VISIBLE = 3;

struct SKeyboard {
    int32_t status = KB_HIDDEN;
    SKeyboardRect rect{0, 0, 0, 0};
    SKeyboardRect window{0, 0, 0, 0};
    // contentScale turns points into pixels; height is the result of CalculateSize, already in
    // pixels.
    double contentScale = 1.0;
    double height = 0.0;
    bool predictive = false;
    int32_t systemType = 0, systemReturnKey = 0, capitalisation = 0;
    // Kept as code points so that a backspace removes one whole character rather than one UTF-8
    // byte.
    std::u32string text;
};
SKeyboard s_keyboard;
const SKeyboardHost* s_host = nullptr;

const char* StatusText(int32_t status) {
    switch (status) {
        case KB_HIDING: return "hiding";
        case KB_HIDDEN: return "hidden";
        case KB_SHOWING: return "showing";
        case KB_VISIBLE: return "visible";
        default: return "unknown";
    }
}

// Removes the parts of the keyboard above the window's top and below its bottom, then scales.
// Example: window y 0, height 800; keyboard y 700, height 216 gives below = 916 - 800 = 116 and
// 100 points, or 200 pixels at scale 2.
void CalculateSize() {
    const SKeyboardRect& k = s_keyboard.rect;
    const SKeyboardRect& w = s_keyboard.window;
    const double above = std::max(w.y - k.y, 0.0);
    const double below = std::max(k.y + k.height - (w.y + w.height), 0.0);
    s_keyboard.height = std::max(k.height - above - below, 0.0) * s_keyboard.contentScale;
}

// The height is recomputed before the map is built, so screen_height reflects the latest geometry.
void Transition(int32_t status) {
    s_keyboard.status = status;
    CalculateSize();
    const char* none = nullptr;
    const int32_t map = DsMap_CreateFromPairs(3, "event_type", 0.0, "virtual keyboard status", "screen_height",
                                              s_keyboard.height, none, "keyboard_status", 0.0, StatusText(status));
    IOS_PostSystemEvent(map);
}

// char32_t and uint32_t share size, so the buffer is passed as is with its length as a count.
void TextChanged() { IO_SetKeyboardStringUTF32(reinterpret_cast<const uint32_t*>(s_keyboard.text.data()), int32_t(s_keyboard.text.size())); }

}  // namespace

void Keyboard_SetHost(const SKeyboardHost* host) { s_host = host; }

// The unnamed bool (predictive) is not read. A hide while hiding or hidden returns early, with no
// host call and no events.
void IOS_KeyboardToggle(bool show, int32_t type, int32_t returnKey, int32_t capitalisation, bool,
                        const uint32_t* text, int32_t length) {
    if (!show) {
        if (s_keyboard.status != KB_SHOWING && s_keyboard.status != KB_VISIBLE) return;
        if (s_host && s_host->hide) s_host->hide();
        Transition(KB_HIDING);
        Transition(KB_HIDDEN);
        return;
    }
    // A 1-based index picks the system code; out-of-range values give 0. Example: type 3 gives 7,
    // and return keys 10 and 11 swap.
    static const int32_t kTypes[] = {1, 3, 7, 4, 5, 6};
    static const int32_t kReturnKeys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
    s_keyboard.systemType = type >= 1 && type <= 6 ? kTypes[type - 1] : 0;
    s_keyboard.systemReturnKey = returnKey >= 1 && returnKey <= 11 ? kReturnKeys[returnKey - 1] : 0;
    s_keyboard.capitalisation = capitalisation >= 1 && capitalisation <= 3 ? capitalisation : 0;
    // Prediction is always on; the game's flag changes nothing.
    s_keyboard.predictive = true;
    // A null text or a negative length keeps the previous text.
    if (text && length >= 0) s_keyboard.text.assign(reinterpret_cast<const char32_t*>(text), size_t(length));
    // The host is told even when the keyboard is already up, so a repeated show updates its
    // settings without posting events.
    if (s_host && s_host->show)
        s_host->show(s_keyboard.systemType, s_keyboard.systemReturnKey, s_keyboard.capitalisation);
    if (s_keyboard.status == KB_SHOWING || s_keyboard.status == KB_VISIBLE) return;
    Transition(KB_SHOWING);
    Transition(KB_VISIBLE);
}

bool IOS_KeyboardStatus() { return s_keyboard.status == KB_SHOWING || s_keyboard.status == KB_VISIBLE; }

// Truncates toward zero to whole pixels: 431.7 reads 431.
double IOS_KeyboardHeight() { return double(int32_t(s_keyboard.height)); }

void Keyboard_SetGeometry(const SKeyboardRect& keyboard, const SKeyboardRect& window, double contentScale) {
    s_keyboard.rect = keyboard;
    s_keyboard.window = window;
    s_keyboard.contentScale = contentScale;
    CalculateSize();
    g_pDebugConsole->Output("[VK] Keyboard rect updated. Origin: %.1f %.1f. Size: %.1f %.1f.\n", keyboard.x, keyboard.y,
                            keyboard.width, keyboard.height);
}

// A square window counts as upright. Example: a 375 by 667 phone window gives a 216-point keyboard
// at y 451.
SKeyboardRect Keyboard_HandheldFrame(bool tablet, double windowWidth, double windowHeight) {
    const bool upright = windowHeight >= windowWidth;
    const double height = tablet ? (upright ? 264.0 : 352.0) : (upright ? 216.0 : 162.0);
    return SKeyboardRect{0.0, windowHeight - height, windowWidth, height};
}

// UTF8_GetChar advances the cursor past each decoded code point. A null pointer changes nothing
// and does not update keyboard_string.
void Keyboard_InsertText(const char* utf8) {
    if (!utf8) return;
    const char* cursor = utf8;
    while (*cursor) s_keyboard.text.push_back(char32_t(UTF8_GetChar(&cursor)));
    TextChanged();
}

void Keyboard_Backspace() {
    // An empty text returns without updating keyboard_string.
    if (s_keyboard.text.empty()) return;
    s_keyboard.text.pop_back();
    TextChanged();
}

int32_t Keyboard_SystemType() { return s_keyboard.systemType; }
int32_t Keyboard_SystemReturnKey() { return s_keyboard.systemReturnKey; }
int32_t Keyboard_Capitalisation() { return s_keyboard.capitalisation; }
int32_t Keyboard_StatusCode() { return s_keyboard.status; }
// Resets the state only; the installed host stays.
void Keyboard_Reset() { s_keyboard = SKeyboard{}; }

// Each code point is encoded into the scratch buffer, and only the bytes written (out - bytes) are
// appended.
void IO_SetKeyboardStringUTF32(const uint32_t* codePoints, int32_t count) {
    std::string text;
    char bytes[8];
    for (int32_t i = 0; i < count; ++i) {
        char* out = bytes;
        UTF8_PutChar(&out, codePoints[i]);
        text.append(bytes, size_t(out - bytes));
    }
    IO_SetKeyboardString(text.c_str());
}
