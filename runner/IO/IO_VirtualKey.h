// Virtual keys: rectangles in GUI coordinates that hold a key, or a button of
// device 0, while a finger is on them. They come from the options file and the
// virtual_key_* built-ins, are hit-tested against the shell's touch reports in
// each input step, drawn as white rectangles over the finished frame, emptied
// at every room end and kept in saved games.
#pragma once
#include <cstdint>

class IBuffer;
class IniFile;

constexpr int32_t VIRTUALKEY_SLOTS = 128;
constexpr uint16_t VIRTUALKEY_ACTIVE = 1;   // in use and touchable
constexpr uint16_t VIRTUALKEY_VISIBLE = 2;  // drawn

struct SVirtualKey {
    uint16_t flags;  // 0: free
    int16_t slot;
    int32_t left, top, right, bottom;  // right and bottom exclusive
    int32_t width, height;
    int32_t textureU, textureV;
    int32_t keyCode;      // key held while touched; 0 for a mouse button
    int32_t mouseButton;  // 1 ... 3 of device 0 when the key code is 0
};

// A touch report of the shell; bit 31 of the state marks one not yet read.
struct STouchPoint {
    int32_t state, x, y, device;
};
constexpr int32_t IO_TOUCH_REPORTS = 128;

void VirtualKey_CreateSlots();
void VirtualKey_FreeSlots();
void VirtualKey_ClearTouchReports();
void VirtualKey_AddTouchReport(int32_t x, int32_t y, int32_t device);
const STouchPoint* VirtualKey_TouchReports();

void VirtualKey_ReadIni(IniFile* ini);
void VirtualKey_Update();
void VirtualKey_Draw();
// A free slot, null when every slot is used (or before the slots exist).
SVirtualKey* VirtualKey_FindFree();
SVirtualKey* VirtualKey_Get(int32_t index);  // null outside the slot count
int32_t VirtualKey_SlotCount();
void VirtualKey_Delete(int32_t index);
void VirtualKey_DeleteAll();
// virtual_key_add: the handle (slot + 1), or -1 when no slot is free.
int32_t VirtualKey_Add(int32_t left, int32_t top, int32_t width, int32_t height, int32_t keyCode);
void VirtualKey_SaveState(IBuffer* buffer);
// False, with nothing changed, when the block is of another version.
bool VirtualKey_LoadState(IBuffer* buffer);
const char* VirtualKey_TextureName();  // "" when the options named none
