// Pads, their values and the per-frame poll of SDL's game controllers.
#include "IO/Gamepad_Class.h"

#include <SDL.h>
#include <strings.h>

#include <cmath>
#include <cstring>

#include "IO/Gamepad_Mapping.h"
#include "IO/iPad/LoadSave_Async.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"

namespace {

// Keeps the table of five pads and refreshes it once per frame. Gamepad_Update copies the summed
// arcade state into pad 0 (phone layout only) and then polls SDL. The poll opens newly seen game
// controllers, closes vanished ones, and hands each controller's readings to a pad in enumeration
// order. It does the same for a scripted controller when one is active. Each CGamepad keeps the
// current and previous readings, and its button and axis queries take slot words that
// Gamepad_TranslateButton and Gamepad_TranslateAxis produce from a built-in's arguments.
// Connection changes become "gamepad discovered" and "gamepad lost" async system events.
constexpr int32_t kArcadeButtons = 8, kArcadeAxes = 2;
constexpr int32_t kExtendedButtons = 26, kExtendedAxes = 4;
constexpr int32_t kPlatformPads = 4;

// Owns every pad it holds (deleted on shrink, re-init, quit and exit); entries past the built-in
// five may be null after Gamepad_SetCount grows it.
std::vector<CGamepad*> s_pads;
// The pads are made when the built-ins are registered; a process that ends
// without IO_Quit (a tool, a test) still frees them.
struct SPadsAtExit {
    ~SPadsAtExit() {
        // A static destructor runs after main returns, so this only frees what IO_Quit left
        // behind; after Gamepad_Quit the vector is already empty.
        for (CGamepad* pad : s_pads) delete pad;
        s_pads.clear();
    }
} s_padsAtExit;
// Pad 0's arcade readings, built up by IO_iCadeButton between frames and copied into the pad by
// Gamepad_Update; sized to match the arcade pad's counts, since Update copies that many values.
float s_arcadeButtons[kArcadeButtons] = {};
float s_arcadeAxes[kArcadeAxes] = {};  // horizontal, vertical
// Indexed by pad number 0 ... 4; Gamepad_TranslateButton and Gamepad_TranslateAxis read it to
// decide which constants a pad accepts, and NONE makes every constant translate to -1.
int32_t s_kind[kPlatformPads + 1] = {};
// Where the game controllers start: pad 1 on the phone, whose pad 0 is the
// arcade controller; pad 0 on the desktop, whose games read their first pad there.
int32_t s_firstControllerPad = 1;
// A scripted controller (the headless shell's input script) takes the first
// controller pad; SDL's controllers follow it.
bool s_scripted = false;
// Laid out like ReadExtended's button table, so the scripted pad reads exactly as an SDL
// controller would.
float s_scriptButtons[kExtendedButtons] = {};

// The controllers SDL has open for pads 1 ... 4, by joystick instance id.
struct SOpenController {
    SDL_JoystickID id;
    SDL_GameController* controller;
};
// Unordered; PollControllers rebuilds which entries survive on every poll, and Gamepad_Quit closes
// whatever remains.
std::vector<SOpenController> s_open;
bool s_sdlUp = false;

// Linear search by address; -1 for a pad not in the table, which then goes into the connection
// event as its index.
int32_t PadIndex(const CGamepad* pad) {
    for (size_t i = 0; i < s_pads.size(); ++i)
        if (s_pads[i] == pad) return int32_t(i);
    return -1;
}

float Button(SDL_GameController* c, SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(c, b) ? 1.0f : 0.0f;
}

float Axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    // SDL's axes run from -32768 to 32767, so dividing by 32767 lets the lowest reading fall just
    // below -1; the clamp keeps it at exactly -1.
    const float v = float(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// The slot table of an extended pad, read from an SDL controller. SDL's
// buttons are digital, so a value slot and its down slot agree; stick y
// already reads negative upwards.
void ReadExtended(SDL_GameController* c, float* b, float* a) {
    b[0] = b[11] = Button(c, SDL_CONTROLLER_BUTTON_A);
    b[1] = b[12] = Button(c, SDL_CONTROLLER_BUTTON_B);
    b[2] = b[13] = Button(c, SDL_CONTROLLER_BUTTON_X);
    b[3] = b[14] = Button(c, SDL_CONTROLLER_BUTTON_Y);
    b[4] = b[15] = Button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    b[5] = b[16] = Button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    b[6] = Button(c, SDL_CONTROLLER_BUTTON_START);
    b[7] = b[17] = Button(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    b[8] = b[18] = Button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    b[9] = b[19] = Button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    b[10] = b[20] = Button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Trigger axes are clamped at zero from below, so these value slots only read 0 ... 1.
    b[21] = std::fmax(0.0f, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    b[22] = std::fmax(0.0f, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    b[23] = Button(c, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    b[24] = Button(c, SDL_CONTROLLER_BUTTON_LEFTSTICK);
    b[25] = Button(c, SDL_CONTROLLER_BUTTON_BACK);
    a[0] = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    a[1] = Axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    a[2] = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    a[3] = Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
}

SDL_GameController* OpenedController(SDL_JoystickID id) {
    for (const SOpenController& o : s_open)
        if (o.id == id) return o.controller;
    return nullptr;
}

SDL_GameController* OpenController(int device) {
    // The instance id is read before opening, while the device index still names this joystick,
    // and stays the key by which later polls recognise it.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    SDL_GameController* c = SDL_GameControllerOpen(device);
    if (c) s_open.push_back({id, c});
    return c;
}

// Closes and drops every open controller whose id is not among the count listed ids; k only
// advances on a kept entry because erase shifts the next one into position k.
void CloseUnlisted(const SDL_JoystickID* listed, int count) {
    for (size_t k = 0; k < s_open.size();) {
        bool keep = false;
        for (int i = 0; i < count; ++i) keep |= listed[i] == s_open[k].id;
        if (keep) {
            ++k;
            continue;
        }
        SDL_GameControllerClose(s_open[k].controller);
        s_open.erase(s_open.begin() + std::ptrdiff_t(k));
    }
}

// Controllers go to pads in SDL device order on every poll: the first usable controller feeds pad
// first, the next pad first+1, and so on. Pads with no controller this poll are disconnected,
// which posts "gamepad lost" and zeroes them. With SDL down, count stays 0 and all controller pads
// get disconnected.
void PollControllers() {
    SDL_GameController* controllers[kPlatformPads] = {};
    SDL_JoystickID ids[kPlatformPads] = {};
    int count = 0;
    if (s_sdlUp) {
        SDL_GameControllerUpdate();
        const int joysticks = SDL_NumJoysticks();
        // At most four controllers are collected; joysticks that SDL cannot treat as game
        // controllers are skipped and take no pad.
        for (int device = 0; device < joysticks && count < kPlatformPads; ++device) {
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
            SDL_GameController* c = OpenedController(id);
            // Asking SDL whether a joystick is a controller walks its mapping
            // database: only joysticks not open yet are asked.
            if (!c && SDL_IsGameController(device)) c = OpenController(device);
            if (!c) continue;
            ids[count] = id;
            controllers[count++] = c;
        }
        CloseUnlisted(ids, count);
    }
    // The scripted controller occupies the first controller pad, so SDL controllers start one pad
    // later; on the phone that is pad 2, and the break below then leaves room for only three of
    // them.
    const int first = s_firstControllerPad + (s_scripted ? 1 : 0);
    if (s_scripted) {
        if (CGamepad* pad = Gamepad_Get(s_firstControllerPad)) {
            // The kind and counts are set on every poll, so the translators accept extended
            // constants for this pad; SetCounts keeps the values when the counts are unchanged.
            s_kind[s_firstControllerPad] = GAMEPAD_KIND_EXTENDED;
            pad->SetCounts(kExtendedButtons, kExtendedAxes);
            if (!pad->IsConnected()) {
                pad->SetDescription("Scripted controller");
                pad->SetConnected(true);
            }
            // The scripted controller has no sticks, so its axes read zero each poll.
            const float axes[kExtendedAxes] = {};
            pad->Update(s_scriptButtons, axes);
        }
    }
    for (int i = 0; i < kPlatformPads; ++i) {
        const int index = i + first;
        // Pad numbers above 4 are never fed, even when Gamepad_SetCount has made the table larger.
        if (index > kPlatformPads) break;
        CGamepad* pad = Gamepad_Get(index);
        if (!pad) continue;
        // No controller for this pad this poll: the kind drops to NONE so its constants translate
        // to -1, and a connected pad is disconnected.
        if (i >= count) {
            s_kind[index] = GAMEPAD_KIND_NONE;
            if (pad->IsConnected()) {
                pad->SetDescription("");
                pad->SetConnected(false);
            }
            continue;
        }
        s_kind[index] = GAMEPAD_KIND_EXTENDED;
        pad->SetCounts(kExtendedButtons, kExtendedAxes);
        // The description is taken only at the moment of connection; a pad that stays connected
        // keeps its text.
        if (!pad->IsConnected()) {
            const char* name = SDL_GameControllerName(controllers[i]);
            pad->SetDescription(name ? name : "");
            pad->SetConnected(true);
        }
        float buttons[kExtendedButtons] = {};
        float axes[kExtendedAxes] = {};
        ReadExtended(controllers[i], buttons, axes);
        pad->Update(buttons, axes);
    }
}

// The map holds two pairs, a string event_type and a numeric pad_index; the trailing null ends the
// pair list.
void PostConnection(int32_t index, bool connected) {
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0,
                                              connected ? "gamepad discovered" : "gamepad lost", "pad_index",
                                              double(index), static_cast<const char*>(nullptr));
    LoadSave_PostAsyncEvent(map, ASYNC_SYSTEM_EVENT);
}

}  // namespace

// ---- CGamepad ------------------------------------------------------------------------------

CGamepad::CGamepad(int32_t buttons, int32_t axes) { SetCounts(buttons, axes); }

// A mapping on the hardware list belongs to that list and is freed by GamepadMapping_FreeList, so
// only a pad's own parsed mapping is freed here.
CGamepad::~CGamepad() {
    if (m_mapping && !m_mapping->ownedByList) GamepadMapping_Free(m_mapping);
}

// The vectors are only reallocated (and so zeroed) when a count changes, which lets the poll call
// this every frame without losing the previous readings that edge detection needs.
void CGamepad::SetCounts(int32_t buttons, int32_t axes) {
    if (buttons != m_buttonCount || m_buttons.size() != size_t(buttons)) {
        m_buttonCount = buttons;
        m_buttons.assign(size_t(buttons), 0.0f);
        m_previousButtons.assign(size_t(buttons), 0.0f);
    }
    if (axes != m_axisCount || m_axes.size() != size_t(axes)) {
        m_axisCount = axes;
        m_axes.assign(size_t(axes), 0.0f);
        m_previousAxes.assign(size_t(axes), 0.0f);
    }
}

void CGamepad::Reset() {
    std::fill(m_buttons.begin(), m_buttons.end(), 0.0f);
    std::fill(m_previousButtons.begin(), m_previousButtons.end(), 0.0f);
    std::fill(m_axes.begin(), m_axes.end(), 0.0f);
    std::fill(m_previousAxes.begin(), m_previousAxes.end(), 0.0f);
    m_options.clear();
}

// The event is posted only on an actual change, but disconnecting always clears values and
// options, even when the pad was already disconnected.
void CGamepad::SetConnected(bool connected) {
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (changed) PostConnection(PadIndex(this), connected);
    if (!connected) Reset();
}

void CGamepad::SetDescription(const char* text) {
    if (!text) text = "";
    // Skipping an unchanged text keeps the per-frame calls cheap; the copy leaves the last byte as
    // the terminator, so longer names are cut to 511 characters.
    if (strncmp(m_description, text, sizeof m_description) == 0) return;
    memset(m_description, 0, sizeof m_description);
    strncpy(m_description, text, sizeof m_description - 1);
}

void CGamepad::Update(const float* buttons, const float* axes) {
    // Copying current into previous before writing is what makes ButtonPressed and ButtonReleased
    // edges between two consecutive Update calls.
    m_previousButtons = m_buttons;
    if (m_axisCount > 0) m_previousAxes = m_axes;
    // The caller's arrays must hold at least the pad's counts; a null pointer leaves that side's
    // current values as they were.
    if (buttons) std::copy(buttons, buttons + m_buttonCount, m_buttons.begin());
    if (axes) std::copy(axes, axes + m_axisCount, m_axes.begin());
}

float CGamepad::SlotValue(int32_t slot, bool previous) const {
    if (slot < 0) return 0.0f;
    // A plain button slot word is an index into the button values; slots at or past the count read
    // 0.
    if (!(slot & GAMEPAD_AXIS_AS_BUTTON)) {
        if (slot >= m_buttonCount) return 0.0f;
        return previous ? m_previousButtons[size_t(slot)] : m_buttons[size_t(slot)];
    }
    // Clearing the flag bits leaves the axis index; for example, AXIS_AS_BUTTON | AXIS_NEGATIVE |
    // 1 names axis 1's negative half.
    const int32_t axis = slot & ~(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE | 0x4000);
    if (axis >= m_axisCount) return 0.0f;
    const float x = previous ? m_previousAxes[size_t(axis)] : m_axes[size_t(axis)];
    const float d = axisDeadZone;
    // Only the half beyond the dead zone counts, read as a positive magnitude: with d = 0.2 a
    // reading of -0.7 on the negative half gives 0.7, and a reading of -0.1 gives 0.
    if (slot & GAMEPAD_AXIS_NEGATIVE) return x < -d ? std::fabs(x) : 0.0f;
    return x > d ? x : 0.0f;
}

bool CGamepad::SlotExists(int32_t slot) const {
    if (slot < 0) return false;
    if (!(slot & GAMEPAD_AXIS_AS_BUTTON)) return slot < m_buttonCount;
    return (slot & ~(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE | 0x4000)) < m_axisCount;
}

// A slot word that names nothing reads as not pressed, whatever the threshold.
bool CGamepad::ButtonDown(int32_t slot) const { return SlotExists(slot) && SlotValue(slot, false) >= buttonThreshold; }
bool CGamepad::ButtonPressed(int32_t slot) const {
    return SlotExists(slot) && SlotValue(slot, false) >= buttonThreshold && SlotValue(slot, true) < buttonThreshold;
}
bool CGamepad::ButtonReleased(int32_t slot) const {
    return SlotExists(slot) && SlotValue(slot, false) < buttonThreshold && SlotValue(slot, true) >= buttonThreshold;
}
float CGamepad::ButtonValue(int32_t slot) const { return SlotValue(slot, false); }

float CGamepad::AxisValue(int32_t slot) const {
    if (slot < 0) return 0.0f;
    if (slot & GAMEPAD_BUTTON_AS_AXIS) {
        const int32_t b = slot & ~GAMEPAD_BUTTON_AS_AXIS;
        return b < m_buttonCount ? m_buttons[size_t(b)] : 0.0f;
    }
    // An axis slot word is an axis index, optionally with the invert bit; a button read as an axis
    // returns the raw 0 ... 1 button value, with no dead zone.
    const int32_t a = slot & ~GAMEPAD_AXIS_INVERT;
    if (a >= m_axisCount) return 0.0f;
    const float x = m_axes[size_t(a)];
    const float d = axisDeadZone;
    float result = x;
    // Readings inside the dead zone become 0 and the rest is rescaled to start at 0: with d = 0.2,
    // x = 0.6 gives (0.6 - 0.2) / 0.8 = 0.5; a dead zone of 1 leaves only the sign.
    if (d > 0) {
        const float sign = x >= 0 ? 1.0f : -1.0f;
        if (std::fabs(x) < d) result = 0.0f;
        else if (d >= 1) result = sign;
        else result = sign * (std::fabs(x) - d) / (1 - d);
    }
    return (slot & GAMEPAD_AXIS_INVERT) ? -result : result;
}

int32_t CGamepad::GetHatValue(int32_t) const { return 0; }  // no pad has hats here

// Both motors are clamped to 0 ... 1 and only stored on the pad.
void CGamepad::SetVibration(float left, float right) {
    vibrationLeft = std::fmin(1.0f, std::fmax(0.0f, left));
    vibrationRight = std::fmin(1.0f, std::fmax(0.0f, right));
}

const SGamepadOption* CGamepad::FindOption(const char* name) const {
    if (!name) return nullptr;
    for (const SGamepadOption& o : m_options)
        if (strcasecmp(o.name.c_str(), name) == 0) return &o;
    return nullptr;
}

bool CGamepad::SetOption(const char* name, double value) {
    if (!name) return false;
    for (SGamepadOption& o : m_options) {
        if (strcasecmp(o.name.c_str(), name) != 0) continue;
        o.value = value;
        return true;
    }
    return false;
}

void CGamepad::SetMapping(const char* text) {
    RemoveMapping();
    m_mapping = text ? GamepadMapping_Parse(text) : nullptr;
}

void CGamepad::RemoveMapping() {
    if (m_mapping && !m_mapping->ownedByList) GamepadMapping_Free(m_mapping);
    m_mapping = nullptr;
}

char* CGamepad::GetMappingString() const { return m_mapping ? GamepadMapping_ToString(m_mapping) : nullptr; }

// ---- the table -----------------------------------------------------------------------------

void Gamepad_SdlUp() {
    // Safe to call repeatedly; once the subsystem is up, later calls do nothing.
    if (s_sdlUp) return;
    // Set before initialising so that controller input keeps arriving while the window is not
    // focused.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL_InitSubSystem returns 0 on success; on failure the poll skips SDL and every controller
    // pad stays disconnected.
    s_sdlUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!s_sdlUp) g_pDebugConsole->Output("Game controllers unavailable: %s\n", SDL_GetError());
}

void Gamepad_Init() {
    Gamepad_SdlUp();
    // Re-initialising discards every pad, including any slots that Gamepad_SetCount added.
    for (CGamepad* pad : s_pads) delete pad;
    s_pads.clear();
    // The layout is fixed here, so Gamepad_SetFirstControllerPad only takes effect at the next
    // call.
    if (s_firstControllerPad == 0) s_pads.push_back(new CGamepad(kExtendedButtons, kExtendedAxes));
    else s_pads.push_back(new CGamepad(kArcadeButtons, kArcadeAxes));
    for (int32_t i = 0; i < kPlatformPads; ++i) s_pads.push_back(new CGamepad(kExtendedButtons, kExtendedAxes));
}

void Gamepad_Quit() {
    for (CGamepad* pad : s_pads) delete pad;
    s_pads.clear();
    for (const SOpenController& o : s_open) SDL_GameControllerClose(o.controller);
    s_open.clear();
    memset(s_arcadeButtons, 0, sizeof s_arcadeButtons);
    memset(s_arcadeAxes, 0, sizeof s_arcadeAxes);
    memset(s_kind, 0, sizeof s_kind);
    s_scripted = false;
    memset(s_scriptButtons, 0, sizeof s_scriptButtons);
    GamepadMapping_FreeList();
    if (s_sdlUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_sdlUp = false;
}

// Pad 0 gets the arcade values only in the phone layout; on the desktop pad 0 is fed by the poll
// instead.
void Gamepad_Update() {
    if (s_firstControllerPad == 1)
        if (CGamepad* pad = Gamepad_Get(0)) pad->Update(s_arcadeButtons, s_arcadeAxes);
    PollControllers();
}

// Posts a discovered event for every connected pad whether or not it changed, while null slots are
// skipped.
void Gamepad_PostDiscovered() {
    for (size_t i = 0; i < s_pads.size(); ++i)
        if (s_pads[i] && s_pads[i]->IsConnected()) PostConnection(int32_t(i), true);
}

// Negative counts and the current count are ignored after the message; shrinking deletes the pads
// removed from the end.
void Gamepad_SetCount(int32_t n) {
    g_pDebugConsole->Output("Attempting to set gamepadcount to %d\n", int(n));
    if (n < 0 || size_t(n) == s_pads.size()) return;
    while (s_pads.size() > size_t(n)) {
        delete s_pads.back();
        s_pads.pop_back();
    }
    // Growing appends null slots, which Gamepad_Get returns as null, so built-ins treat those pads
    // as absent and the poll skips them.
    s_pads.resize(size_t(n), nullptr);
}

int32_t Gamepad_Count() { return int32_t(s_pads.size()); }

CGamepad* Gamepad_Get(int32_t pad) { return pad >= 0 && size_t(pad) < s_pads.size() ? s_pads[size_t(pad)] : nullptr; }

void IO_iCadeButton(int32_t bit, bool down) {
    const float v = down ? 1.0f : 0.0f;
    const float step = down ? 1.0f : -1.0f;
    // Axis bits move an axis by a step, so a press and its release cancel out and opposite
    // directions held together sum to zero; button bits set their slot to 0 or 1, and unlisted
    // bits are ignored.
    switch (bit) {
        case 0x01: s_arcadeAxes[1] += step; break;
        case 0x02: s_arcadeAxes[0] += step; break;
        case 0x04: s_arcadeAxes[1] -= step; break;
        case 0x08: s_arcadeAxes[0] -= step; break;
        case 0x10: s_arcadeButtons[2] = v; break;
        case 0x20: s_arcadeButtons[0] = v; break;
        case 0x40: s_arcadeButtons[3] = v; break;
        case 0x80: s_arcadeButtons[1] = v; break;
        case 0x100: s_arcadeButtons[4] = v; break;
        case 0x200: s_arcadeButtons[5] = v; break;
        case 0x400: s_arcadeButtons[6] = v; break;
        case 0x800: s_arcadeButtons[7] = v; break;
        default: break;
    }
}

// Pads below the first controller pad (the arcade pad on the phone) and numbers past 4 report
// NONE.
int32_t Gamepad_Kind(int32_t pad) {
    return pad >= s_firstControllerPad && pad <= kPlatformPads ? s_kind[pad] : GAMEPAD_KIND_NONE;
}

// Any value other than 0 selects the phone layout.
void Gamepad_SetFirstControllerPad(int32_t pad) { s_firstControllerPad = pad == 0 ? 0 : 1; }
int32_t Gamepad_FirstControllerPad() { return s_firstControllerPad; }

void Gamepad_ScriptButton(int32_t button, bool down) {
    // The kind is forced to EXTENDED only for the translation, so trigger constants map even
    // before the scripted pad's first poll; the saved kind is then restored.
    const int32_t saved = s_kind[s_firstControllerPad];
    s_kind[s_firstControllerPad] = GAMEPAD_KIND_EXTENDED;
    const int32_t slot = Gamepad_TranslateButton(s_firstControllerPad, button);
    s_kind[s_firstControllerPad] = saved;
    // Constants the translator rejects leave the scripted controller untouched and do not switch
    // it on.
    if (slot < 0 || slot >= kExtendedButtons) return;
    s_scripted = true;
    const float v = down ? 1.0f : 0.0f;
    s_scriptButtons[slot] = v;
    // The value slots repeat the down slots, as a controller's reading does.
    if (slot >= 11 && slot <= 16) s_scriptButtons[slot - 11] = v;
    else if (slot >= 17 && slot <= 20) s_scriptButtons[slot - 10] = v;
}

int32_t Gamepad_TranslateButton(int32_t pad, int32_t value) {
    if (pad < 0 || pad > kPlatformPads) return -1;
    // Values below 32768 are raw slot words and pass through unchanged.
    if (value < 32768) return value;
    // On the arcade pad GP_FACE1 ... GP_SHOULDERRB map in order to slots 0 ... 7; for example,
    // GP_FACE3 gives 2.
    if (pad == 0 && s_firstControllerPad == 1) return value >= GP_FACE1 && value <= GP_SHOULDERRB ? value - GP_FACE1 : -1;
    const int32_t kind = s_kind[pad];
    if (kind == GAMEPAD_KIND_NONE) return -1;
    switch (value) {
        case GP_FACE1: return 11;
        case GP_FACE2: return 12;
        case GP_FACE3: return 13;
        case GP_FACE4: return 14;
        case GP_SHOULDERL: return 15;
        case GP_SHOULDERR: return 16;
        // The shoulder triggers map to the analogue slots 21 and 22 only on extended pads.
        case GP_SHOULDERLB: return kind == GAMEPAD_KIND_EXTENDED ? 21 : -1;
        case GP_SHOULDERRB: return kind == GAMEPAD_KIND_EXTENDED ? 22 : -1;
        case GP_SELECT: return 25;
        case GP_START: return 6;
        case GP_STICKL: return 24;
        case GP_STICKR: return 23;
        case GP_PADU: return 17;
        case GP_PADD: return 18;
        case GP_PADL: return 19;
        case GP_PADR: return 20;
        default: return -1;
    }
}

int32_t Gamepad_TranslateAxis(int32_t pad, int32_t value) {
    if (pad < 0 || pad > kPlatformPads) return -1;
    if (value < 32768) return value;
    if (pad == 0 && s_firstControllerPad == 1) {
        if (value == GP_AXISLH) return 0;
        // The arcade vertical axis maps to axis 1 with the invert bit (0x8000 | 1), so it reads
        // negated.
        if (value == GP_AXISLV) return 0x8001;
        return -1;
    }
    // GP_AXISLH ... GP_AXISRV map in order to axes 0 ... 3, matching ReadExtended's axis order.
    if (s_kind[pad] == GAMEPAD_KIND_EXTENDED && value >= GP_AXISLH && value <= GP_AXISRV) return value - GP_AXISLH;
    return -1;
}

bool Gamepad_IsSupported() { return true; }
