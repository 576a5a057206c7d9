// The five-pad table. Pad 0 sums an arcade controller's key letters; pads 1
// to 4 are the first four game controllers SDL reports (on the desktop pads 0
// to 3, with no arcade controller), polled once per frame
// on the main thread. Every pad keeps the values of this poll and the last,
// so pressed and released are edges between polls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SGamepadMapping;

// Gamepad constants of the built-ins; raw slot numbers are below them.
enum : int32_t {
    GP_FACE1 = 32769, GP_FACE2, GP_FACE3, GP_FACE4, GP_SHOULDERL, GP_SHOULDERR, GP_SHOULDERLB, GP_SHOULDERRB,
    GP_SELECT, GP_START, GP_STICKL, GP_STICKR, GP_PADU, GP_PADD, GP_PADL, GP_PADR,
    GP_AXISLH, GP_AXISLV, GP_AXISRH, GP_AXISRV,
};

// Bits of a button slot word: an axis read as a button, its negative half.
constexpr int32_t GAMEPAD_AXIS_AS_BUTTON = 0x1000;
constexpr int32_t GAMEPAD_AXIS_NEGATIVE = 0x2000;
// Bits of an axis slot word: inverted, a button read as an axis.
constexpr int32_t GAMEPAD_AXIS_INVERT = 0x8000;
constexpr int32_t GAMEPAD_BUTTON_AS_AXIS = 0x1000;

// Controller kinds of pads 1 ... 4.
enum { GAMEPAD_KIND_NONE = 0, GAMEPAD_KIND_STANDARD = 1, GAMEPAD_KIND_EXTENDED = 2 };

struct SGamepadOption {
    std::string name;
    double value;
};

class CGamepad {
public:
    CGamepad(int32_t buttons, int32_t axes);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    void SetCounts(int32_t buttons, int32_t axes);
    void Reset();
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected; }
    void SetDescription(const char* text);
    const char* GetDescription() const { return m_description; }
    // Current values become the previous ones; then the given values (either
    // may be null) become current.
    void Update(const float* buttons, const float* axes);

    int32_t GetButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t GetAxisCount() const { return m_connected ? m_axisCount : 0; }
    int32_t GetHatCount() const { return m_connected ? m_hatCount : 0; }
    bool ButtonDown(int32_t slot) const;
    bool ButtonPressed(int32_t slot) const;
    bool ButtonReleased(int32_t slot) const;
    float ButtonValue(int32_t slot) const;
    float AxisValue(int32_t slot) const;
    int32_t GetHatValue(int32_t hat) const;
    void SetVibration(float left, float right);
    void SetColour(int32_t) {}
    const char* GetGUID() const { return m_guid.empty() ? nullptr : m_guid.c_str(); }
    // Case-insensitive; only existing entries can be set (the table is empty here).
    const SGamepadOption* FindOption(const char* name) const;
    bool SetOption(const char* name, double value);
    void SetMapping(const char* text);
    void RemoveMapping();
    // A new text (delete[]) or null without a mapping.
    char* GetMappingString() const;

    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;

private:
    // Whether a button slot word names a slot of this pad.
    bool SlotExists(int32_t slot) const;
    // Value of a button slot word now (previous: in the last poll).
    float SlotValue(int32_t slot, bool previous) const;

    bool m_connected = false;
    int32_t m_buttonCount = 0, m_axisCount = 0, m_hatCount = 0;
    std::vector<float> m_buttons, m_previousButtons, m_axes, m_previousAxes;
    SGamepadMapping* m_mapping = nullptr;
    std::string m_guid;
    char m_description[512] = {};
    std::vector<SGamepadOption> m_options;
};

// Brings SDL's game-controller subsystem up once; mappings and polls need it.
void Gamepad_SdlUp();
void Gamepad_Init();
void Gamepad_Quit();
void Gamepad_Update();
void Gamepad_PostDiscovered();
void Gamepad_SetCount(int32_t n);
int32_t Gamepad_Count();
CGamepad* Gamepad_Get(int32_t pad);  // null outside the table
// The arcade controller's state bits (pad 0).
void IO_iCadeButton(int32_t bit, bool down);
// A built-in's button or axis argument as a slot word of the pad; -1 for none.
int32_t Gamepad_TranslateButton(int32_t pad, int32_t value);
int32_t Gamepad_TranslateAxis(int32_t pad, int32_t value);
int32_t Gamepad_Kind(int32_t pad);  // the controller kind of pads 1 ... 4 (0 ... 4 on the desktop)
// 1 (the phone: pad 0 is the arcade controller) or 0 (the desktop: the first
// game controller is pad 0). Takes effect at the next Gamepad_Init.
void Gamepad_SetFirstControllerPad(int32_t pad);
int32_t Gamepad_FirstControllerPad();
// A scripted controller's button (a gamepad constant) goes down or up; from the
// first call on, that controller is connected as the first controller pad.
void Gamepad_ScriptButton(int32_t button, bool down);
bool Gamepad_IsSupported();
