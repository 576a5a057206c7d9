// Controller mappings in the SDL game-controller database format (GUID, name,
// then key:value pairs, comma separated): parsed into records, kept in the
// hardware-mapping list (newest first), written back as text and handed to
// SDL. Also the gamepad built-ins.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t GAMEPAD_MAPPING_KEYS = 21;

struct SGamepadBinding {
    int32_t kind = 0;  // 0 none, 1 axis, 2 button, 3 hat
    int32_t number = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;  // bit 0 "+", bit 1 "-", bit 2 "~"
};

struct SGamepadMapping {
    SGamepadMapping* next = nullptr;
    char* guid = nullptr;
    char* name = nullptr;
    int32_t platform = 3;
    bool ownedByList = false;
    SGamepadBinding bindings[GAMEPAD_MAPPING_KEYS];
};

// A new record, or null for a text with fewer than two commas.
SGamepadMapping* GamepadMapping_Parse(const char* text);
void GamepadMapping_Free(SGamepadMapping* mapping);
// A new text (delete[]): the record as a mapping string, ending in a comma.
char* GamepadMapping_ToString(const SGamepadMapping* mapping);
// Every line that is not a comment joins the list; answers how many did.
int32_t GamepadMapping_ParseText(const char* text, size_t length);
// Adds one mapping string to the head of the list; false when it does not parse.
bool GamepadMapping_Add(const char* text);
const SGamepadMapping* GamepadMapping_List();
void GamepadMapping_FreeList();

void Gamepad_RegisterFunctions();
