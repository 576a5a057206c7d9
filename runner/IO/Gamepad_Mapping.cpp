// Mapping strings, the hardware-mapping list and the gamepad built-ins.
#include "IO/Gamepad_Mapping.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "IO/Gamepad_Class.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Support.h"

namespace {

constexpr int32_t kRunningPlatform = 3;  // the phone
// A key's position here is its index into a mapping's bindings, both when parsing and when writing
// text.
const char* const kKeys[GAMEPAD_MAPPING_KEYS] = {
    "a", "b", "x", "y", "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger", "guide", "start", "leftstick",
    "rightstick", "dpup", "dpdown", "dpleft", "dpright", "leftx", "lefty", "rightx", "righty", "back",
};
// Holds one comment line, so it adds nothing of its own.
const char kBuiltinMappings[] = "# Windows - DINPUT\n";

// Newest mapping first; every entry is marked ownedByList and freed only by
// GamepadMapping_FreeList.
SGamepadMapping* s_list = nullptr;

// Allocated with new[], so GamepadMapping_Free and callers of GamepadMapping_ToString release it
// with delete[].
char* Dup(const std::string& text) {
    char* copy = new char[text.size() + 1];
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A decimal number at the cursor (bounded); false when there are no digits.
bool Number(const char*& cursor, int32_t* out) {
    if (*cursor < '0' || *cursor > '9') return false;
    int64_t n = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        // Digits past the billion mark are still consumed but no longer added, so the total cannot
        // overflow; "12345678901" reads as 1234567890.
        if (n < 1000000000) n = n * 10 + (*cursor - '0');
        ++cursor;
    }
    *out = int32_t(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    return true;
}

void ParseValue(SGamepadBinding& binding, const std::string& value) {
    const char* cursor = value.c_str();
    int32_t flags = 0;
    // flags: 1 for a leading '+', 2 for a leading '-', and 4 is added below for an axis followed
    // by '~'.
    if (*cursor == '+') flags = 1, ++cursor;
    else if (*cursor == '-') flags = 2, ++cursor;
    // The value is known to be non-empty, so this reads at least the terminator and never past it.
    const char kind = *cursor++;
    int32_t number = 0, mask = 0;
    bool ok = false;
    if (kind == 'b' && Number(cursor, &number)) {
        // Binding kinds are 2 for a button, 1 for an axis and 3 for a hat, which takes a second
        // number after a dot; "h0.4" gives hat 0 with mask 4.
        binding = SGamepadBinding{2, number, -1, flags};
        ok = true;
    } else if (kind == 'a' && Number(cursor, &number)) {
        if (*cursor == '~') flags |= 4;
        binding = SGamepadBinding{1, number, -1, flags};
        ok = true;
    } else if (kind == 'h' && Number(cursor, &number) && *cursor++ == '.' && Number(cursor, &mask)) {
        binding = SGamepadBinding{3, number, mask, flags};
        ok = true;
    }
    // On a parse failure the binding keeps whatever it held, so that key stays unbound in a fresh
    // mapping.
    if (!ok) g_pDebugConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
}

// Unrecognised names fall back to 0, the same code as Windows.
int32_t PlatformFromText(const std::string& value) {
    const char* v = value.c_str();
    if (strcasecmp(v, "windows") == 0) return 0;
    if (strcasecmp(v, "mac os x") == 0) return 1;
    if (strcasecmp(v, "linux") == 0) return 6;
    if (strcasecmp(v, "android") == 0) return 4;
    return 0;
}

const char* PlatformName(int32_t platform) {
    switch (platform) {
        case 1: return "Mac OS X";
        case 4: return "android";
        case 6: return "linux";
        default: return "Windows";
    }
}

// Prepends, so the list and its text run newest first; the ownership mark keeps CGamepad from
// freeing a listed mapping.
void AddToList(SGamepadMapping* mapping, const char* text) {
    mapping->ownedByList = true;
    mapping->next = s_list;
    s_list = mapping;
    // SDL gets it too, so a desktop controller can follow it.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerAddMapping(text);
}

// ---- built-ins ---------------------------------------------------------------------------

CGamepad* Pad(SValue* args) { return Gamepad_Get(KLGI32(args, 0)); }

// Every pad built-in has the same signature; args[0] is always the pad index.
#define VN_PAD_BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int, SValue* args)

void F_gamepad_is_supported(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(Gamepad_IsSupported() ? 1 : 0);
}
void F_gamepad_get_device_count(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(Gamepad_Count());
}
VN_PAD_BUILTIN(gamepad_is_connected) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad && pad->IsConnected() ? 1 : 0);
}
VN_PAD_BUILTIN(gamepad_get_description) {
    CGamepad* pad = Pad(args);
    result.SetString(pad ? pad->GetDescription() : "");
}
VN_PAD_BUILTIN(gamepad_get_button_threshold) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->buttonThreshold : 0);
}
VN_PAD_BUILTIN(gamepad_set_button_threshold) {
    result.SetReal(0);
    CGamepad* pad = Pad(args);
    if (!pad) return;
    const float value = KLGF(args, 1);
    // Values outside 0 ... 1 leave the threshold unchanged and raise a script error instead.
    if (value >= 0.0f && value <= 1.0f) pad->buttonThreshold = value;
    else Code_Error_Show("Button threshold is outside the accepted range", false);
}
VN_PAD_BUILTIN(gamepad_get_axis_deadzone) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->axisDeadZone : 0);
}
VN_PAD_BUILTIN(gamepad_set_axis_deadzone) {
    result.SetReal(0);
    CGamepad* pad = Pad(args);
    if (!pad) return;
    const float value = KLGF(args, 1);
    if (value >= 0.0f && value <= 1.0f) pad->axisDeadZone = value;
    else Code_Error_Show("Axis dead zone is outside the accepted range", false);
}
VN_PAD_BUILTIN(gamepad_button_count) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->GetButtonCount() : 0);
}
VN_PAD_BUILTIN(gamepad_axis_count) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->GetAxisCount() : 0);
}
VN_PAD_BUILTIN(gamepad_hat_count) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->GetHatCount() : 0);
}

int32_t ButtonSlot(SValue* args) { return Gamepad_TranslateButton(KLGI32(args, 0), KLGI32(args, 1)); }

VN_PAD_BUILTIN(gamepad_button_check) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad && pad->ButtonDown(ButtonSlot(args)) ? 1 : 0);
}
VN_PAD_BUILTIN(gamepad_button_check_pressed) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad && pad->ButtonPressed(ButtonSlot(args)) ? 1 : 0);
}
VN_PAD_BUILTIN(gamepad_button_check_released) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad && pad->ButtonReleased(ButtonSlot(args)) ? 1 : 0);
}
VN_PAD_BUILTIN(gamepad_button_value) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->ButtonValue(ButtonSlot(args)) : 0);
}
VN_PAD_BUILTIN(gamepad_axis_value) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->AxisValue(Gamepad_TranslateAxis(KLGI32(args, 0), KLGI32(args, 1))) : 0);
}
VN_PAD_BUILTIN(gamepad_hat_value) {
    CGamepad* pad = Pad(args);
    result.SetReal(pad ? pad->GetHatValue(KLGI32(args, 1)) : 0);
}
VN_PAD_BUILTIN(gamepad_set_vibration) {
    result.SetReal(0);
    if (CGamepad* pad = Pad(args)) pad->SetVibration(KLGF(args, 1), KLGF(args, 2));
}
VN_PAD_BUILTIN(gamepad_set_colour) {
    result.SetReal(0);
    CGamepad* pad = Pad(args);
    if (!pad) return;
    const int32_t colour = KLGI32(args, 1);
    g_pDebugConsole->Output("setting pad color to 0x%x\n", unsigned((colour & 0xFFFFFF) | 0x1000000));
    pad->SetColour(colour);
}
VN_PAD_BUILTIN(gamepad_set_option) {
    result.SetBool(false);
    CGamepad* pad = Pad(args);
    if (!pad) return;
    // A non-string name is treated as missing, which fails and logs an empty name.
    const char* name = args[1].Kind() == VALUE_STRING ? KLGS(args, 1) : nullptr;
    if (name && pad->SetOption(name, args[2].ToReal())) {
        result.SetBool(true);
        return;
    }
    g_pDebugConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", int(KLGI32(args, 0)));
}
VN_PAD_BUILTIN(gamepad_get_option) {
    result.SetUndefined();
    CGamepad* pad = Pad(args);
    if (!pad) return;
    const char* name = args[1].Kind() == VALUE_STRING ? KLGS(args, 1) : nullptr;
    if (const SGamepadOption* option = pad->FindOption(name)) {
        result.SetReal(option->value);
        return;
    }
    g_pDebugConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", int(KLGI32(args, 0)));
}
VN_PAD_BUILTIN(gamepad_test_mapping) {
    result.SetUndefined();
    // A null text leaves the pad with no mapping, because SetMapping removes the old one first.
    if (CGamepad* pad = Pad(args)) pad->SetMapping(KLGS(args, 1));
}
VN_PAD_BUILTIN(gamepad_remove_mapping) {
    result.SetUndefined();
    if (CGamepad* pad = Pad(args)) pad->RemoveMapping();
}
VN_PAD_BUILTIN(gamepad_get_mapping) {
    CGamepad* pad = Pad(args);
    if (!pad) {
        result.SetString("device index out of range");
        return;
    }
    // The mapping is rendered anew on each call, and the text is released with delete[] after
    // being given to the result.
    char* text = pad->GetMappingString();
    result.SetString(text ? text : "no mapping");
    delete[] text;
}
VN_PAD_BUILTIN(gamepad_get_guid) {
    CGamepad* pad = Pad(args);
    if (!pad) result.SetString("device index out of range");
    else result.SetString(pad->GetGUID() ? pad->GetGUID() : "none");
}
// Returns undefined whether or not the string parsed; a failure is only logged.
VN_PAD_BUILTIN(gamepad_add_hardware_mapping_from_string) {
    result.SetUndefined();
    GamepadMapping_Add(KLGS(args, 0));
}

// The whole file from the save area, else the bundle; null (and no message)
// when it is in neither.
uint8_t* ReadMappingFile(const char* name, size_t* size) {
    if (!name) return nullptr;
    if (LoadSave_SaveFileExists(name))
        if (uint8_t* data = LoadSave_ReadSaveFile(name, size)) return data;
    return LoadSave_BundleFileExists(name) ? LoadSave_ReadBundleFile(name, size) : nullptr;
}

VN_PAD_BUILTIN(gamepad_add_hardware_mapping_from_file) {
    size_t size = 0;
    uint8_t* data = ReadMappingFile(KLGS(args, 0), &size);
    // Returns the number of lines added, or 0 when the file is in neither place.
    result.SetReal(data ? GamepadMapping_ParseText(reinterpret_cast<const char*>(data), size) : 0);
    if (data) MemoryManager::Free(data);
}
void F_gamepad_get_hardware_mappings(SValue& result, CInstance*, CInstance*, int, SValue*) {
    std::string text;
    // One mapping per line, newest first, each ending in a newline; an empty list gives an empty
    // string.
    for (const SGamepadMapping* m = s_list; m; m = m->next) {
        char* line = GamepadMapping_ToString(m);
        text += line;
        text += '\n';
        delete[] line;
    }
    result.SetString(text.c_str());
}

#undef VN_PAD_BUILTIN

}  // namespace

SGamepadMapping* GamepadMapping_Parse(const char* text) {
    if (!text) return nullptr;
    const std::string copy(text);
    const size_t first = copy.find(',');
    // A mapping needs at least two commas, one after the guid and one after the name; text with
    // fewer is rejected with a null.
    const size_t second = first == std::string::npos ? first : copy.find(',', first + 1);
    if (second == std::string::npos) return nullptr;
    auto* mapping = new SGamepadMapping;
    mapping->guid = Dup(copy.substr(0, first));
    mapping->name = Dup(copy.substr(first + 1, second - first - 1));
    // The platform is the running one unless a platform field says otherwise.
    mapping->platform = kRunningPlatform;
    size_t at = second + 1;
    // Using <= lets a final field without a trailing comma be read; the empty field after a
    // trailing comma has no colon and ends the loop.
    while (at <= copy.size()) {
        size_t end = copy.find(',', at);
        if (end == std::string::npos) end = copy.size();
        const std::string field = copy.substr(at, end - at);
        const size_t colon = field.find(':');
        // Parsing stops at the first field without a colon, and every later field is ignored.
        if (colon == std::string::npos) break;
        const std::string key = field.substr(0, colon), value = field.substr(colon + 1);
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping->platform = PlatformFromText(value);
        } else if (!value.empty()) {
            for (int32_t k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
                if (strcasecmp(key.c_str(), kKeys[k]) != 0) continue;
                ParseValue(mapping->bindings[k], value);
                break;
            }
        }
        at = end + 1;
    }
    return mapping;
}

void GamepadMapping_Free(SGamepadMapping* mapping) {
    if (!mapping) return;
    delete[] mapping->guid;
    delete[] mapping->name;
    delete mapping;
}

char* GamepadMapping_ToString(const SGamepadMapping* mapping) {
    // The platform is always written by name, and unbound keys are left out; the text ends with a
    // comma.
    std::string text = std::string(mapping->guid ? mapping->guid : "") + "," + (mapping->name ? mapping->name : "") +
                       ",platform:" + PlatformName(mapping->platform) + ",";
    for (int32_t k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
        const SGamepadBinding& b = mapping->bindings[k];
        if (b.kind == 0) continue;
        text += kKeys[k];
        text += ':';
        if (b.kind == 1) text += "a" + std::to_string(b.number);
        else if (b.kind == 2) text += "b" + std::to_string(b.number);
        else text += "h" + std::to_string(b.number) + "." + std::to_string(b.hatMask);
        text += ',';
    }
    return Dup(text);
}

// A mapping that parses is added even when its GUID is already listed, so duplicates accumulate.
bool GamepadMapping_Add(const char* text) {
    SGamepadMapping* mapping = GamepadMapping_Parse(text);
    if (!mapping) {
        g_pDebugConsole->Output("Unable to parse mapping string - %s\n", text ? text : "");
        return false;
    }
    AddToList(mapping, text);
    return true;
}

int32_t GamepadMapping_ParseText(const char* text, size_t length) {
    if (!text) return 0;
    // strnlen stops at an embedded terminator, so only the text before it is read even when length
    // is larger.
    const std::string copy(text, strnlen(text, length));
    int32_t added = 0;
    size_t at = 0;
    while (at < copy.size()) {
        size_t end = copy.find_first_of("\r\n", at);
        if (end == std::string::npos) end = copy.size();
        const std::string line = copy.substr(at, end - at);
        // Runs of CR and LF are skipped together, so CRLF endings and blank lines both yield no
        // empty mapping.
        at = copy.find_first_not_of("\r\n", end);
        if (at == std::string::npos) at = copy.size();
        // Comment lines and blank lines neither count nor log a parse failure.
        if (line.empty() || line[0] == '#') continue;
        if (GamepadMapping_Add(line.c_str())) ++added;
    }
    return added;
}

const SGamepadMapping* GamepadMapping_List() { return s_list; }

void GamepadMapping_FreeList() {
    // Each node's next pointer is read before the node is freed; Gamepad_Quit deletes the pads
    // before calling this.
    while (SGamepadMapping* m = s_list) {
        s_list = m->next;
        GamepadMapping_Free(m);
    }
}

void Gamepad_RegisterFunctions() {
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int args;
    };
    static const SEntry kEntries[] = {
        {"gamepad_is_supported", F_gamepad_is_supported, 0},
        {"gamepad_get_device_count", F_gamepad_get_device_count, 0},
        {"gamepad_is_connected", F_gamepad_is_connected, 1},
        {"gamepad_get_description", F_gamepad_get_description, 1},
        {"gamepad_get_button_threshold", F_gamepad_get_button_threshold, 1},
        {"gamepad_set_button_threshold", F_gamepad_set_button_threshold, 2},
        {"gamepad_get_axis_deadzone", F_gamepad_get_axis_deadzone, 1},
        {"gamepad_set_axis_deadzone", F_gamepad_set_axis_deadzone, 2},
        {"gamepad_button_count", F_gamepad_button_count, 1},
        {"gamepad_axis_count", F_gamepad_axis_count, 1},
        {"gamepad_hat_count", F_gamepad_hat_count, 1},
        {"gamepad_button_check", F_gamepad_button_check, 2},
        {"gamepad_button_check_pressed", F_gamepad_button_check_pressed, 2},
        {"gamepad_button_check_released", F_gamepad_button_check_released, 2},
        {"gamepad_button_value", F_gamepad_button_value, 2},
        {"gamepad_axis_value", F_gamepad_axis_value, 2},
        {"gamepad_hat_value", F_gamepad_hat_value, 2},
        {"gamepad_set_vibration", F_gamepad_set_vibration, 3},
        {"gamepad_set_color", F_gamepad_set_colour, 2},
        {"gamepad_set_colour", F_gamepad_set_colour, 2},
        {"gamepad_set_option", F_gamepad_set_option, 3},
        {"gamepad_get_option", F_gamepad_get_option, 2},
        {"gamepad_test_mapping", F_gamepad_test_mapping, 2},
        {"gamepad_remove_mapping", F_gamepad_remove_mapping, 1},
        {"gamepad_get_mapping", F_gamepad_get_mapping, 1},
        {"gamepad_get_guid", F_gamepad_get_guid, 1},
        {"gamepad_add_hardware_mapping_from_string", F_gamepad_add_hardware_mapping_from_string, 1},
        {"gamepad_add_hardware_mapping_from_file", F_gamepad_add_hardware_mapping_from_file, 1},
        {"gamepad_get_hardware_mappings", F_gamepad_get_hardware_mappings, 0},
    };
    // Both colour spellings register the same routine.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.args);

    // SDL is brought up before any mapping is added so that AddToList can forward each one to SDL.
    Gamepad_SdlUp();
    // The built-in text is a single comment line, so this adds nothing.
    GamepadMapping_ParseText(kBuiltinMappings, sizeof kBuiltinMappings - 1);
    size_t size = 0;
    // The database is read from the save area first and the bundle second; when it is absent,
    // nothing is reported.
    if (uint8_t* data = ReadMappingFile("gamecontrollerdb.txt", &size)) {
        GamepadMapping_ParseText(reinterpret_cast<const char*>(data), size);
        MemoryManager::Free(data);
    }
    // The variable holds a single mapping and is added without the parse-failure message; the
    // value is freed either way.
    if (char* value = Platform_GetEnv("SDL_GAMECONTROLLERCONFIG")) {
        if (SGamepadMapping* mapping = GamepadMapping_Parse(value)) AddToList(mapping, value);
        MemoryManager::Free(value);
    }
    // The pad table is built last, after every mapping source has been loaded.
    Gamepad_Init();
}
