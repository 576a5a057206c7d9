// Virtual-key slots, the shell's touch reports and their hit test.
#include "Graphics/Graphics_AppSurface.h"
#include "IO/IO_VirtualKey.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/IniFile.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Value.h"
#include "Room/Room_Draw.h"
#include "Devize/Vornic.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_AppSurface.h"

namespace {

// Saved-state blocks start with this number, and VirtualKey_LoadState rejects any block that
// starts with another one.
constexpr int32_t kBlockVersion = 852;
// Bit 31 of a touch report's state: set when VirtualKey_AddTouchReport queues the report, cleared
// to 0 once VirtualKey_Update has hit-tested it.
constexpr uint32_t kUnread = 0x80000000u;

// Null until VirtualKey_CreateSlots; every accessor below checks for null before indexing.
SVirtualKey* s_slots = nullptr;  // VIRTUALKEY_SLOTS, once created
// How many slots are searched, saved and hit-tested; 0 before the slots exist, and a loaded game
// may set it below 128.
int32_t s_slotCount = 0;
// Slots hit in the previous step, one bit per slot: every one of the 128 can be hit.
struct SHitSet {
    uint64_t bits[2] = {};
    // j >> 6 picks the word and j & 63 the bit in it: slot 70 is bit 6 of bits[1].
    void Set(int32_t j) { bits[j >> 6] |= uint64_t(1) << (j & 63); }
    bool Has(int32_t j) const { return (bits[j >> 6] >> (j & 63)) & 1; }
};
SHitSet s_previousHits;
// A report's x and y are device pixels; VirtualKey_Update converts them to GUI coordinates before
// testing.
STouchPoint s_reports[IO_TOUCH_REPORTS];
int32_t s_reportCount = 0;  // reports not read yet, at the front of the list
std::string s_textureName;

// Text starting "MB_" gives 0, so the key acts as a mouse button. "VK_" names are looked up as
// constants. Any other text gives the code of its first byte, or 0 when that byte is white space,
// so "A" gives 65.
int32_t KeyFromText(const char* text) {
    if (!text) return 0;
    if (strncmp(text, "MB_", 3) == 0) return 0;
    if (strncmp(text, "VK_", 3) == 0) {
        const SValue* constant = Code_Constant_Find(text);
        if (!constant) return 0;
        const double v = constant->ToReal();
        // Values that are not finite, or not below 2^31 in size, become 0 rather than overflowing
        // the int32 cast.
        return std::isfinite(v) && std::fabs(v) < 2147483648.0 ? int32_t(v) : 0;
    }
    const unsigned char first = static_cast<unsigned char>(text[0]);
    return isspace(first) ? 0 : first;
}

// Only "MB_" constants give a button; any other text, or a name with no constant, gives 0.
int32_t ButtonFromText(const char* text) {
    if (!text || strncmp(text, "MB_", 3) != 0) return 0;
    const SValue* constant = Code_Constant_Find(text);
    if (!constant) return 0;
    const double v = constant->ToReal();
    return std::isfinite(v) && std::fabs(v) < 2147483648.0 ? int32_t(v) : 0;
}

// A key code of 1 to 255 holds the key in every touched step. Failing that, a mouse button of
// device 0 is pressed in the step the touch starts, held in the steps after it, and released in
// the step it ends.
void ApplyHit(const SVirtualKey& key, bool touched, bool changed) {
    if (key.keyCode >= 1 && key.keyCode <= 255) {
        if (touched) IO_SetNextHeld(key.keyCode);
    } else if (key.keyCode == 0 && key.mouseButton >= 1 && key.mouseButton <= 3) {
        const int32_t b = key.mouseButton - 1;
        if (touched && changed) g_InputState.buttonPressed[0][b] = 1;
        else if (touched) g_InputState.buttonHeld[0][b] = 1;
        else if (changed) g_InputState.buttonReleased[0][b] = 1;
    }
}

// A failed read clears *ok but never sets it, so one flag gathers every failure across a run of
// reads.
int32_t ReadInt(IBuffer* buffer, int type, bool* ok) {
    SValue v;
    if (buffer->Read(type, v) != 0) {
        *ok = false;
        return 0;
    }
    const double d = v.ToReal();
    return std::isfinite(d) && std::fabs(d) < 2147483648.0 ? int32_t(d) : 0;
}

}  // namespace

// Resets every slot to free, numbers each with its index and opens all 128; the allocation is
// reused when it already exists.
void VirtualKey_CreateSlots() {
    if (!s_slots) s_slots = new SVirtualKey[VIRTUALKEY_SLOTS];
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j) {
        s_slots[j] = SVirtualKey{};
        s_slots[j].slot = int16_t(j);
    }
    s_slotCount = VIRTUALKEY_SLOTS;
    s_previousHits = SHitSet{};
}

// Also forgets the previous step's hits and the texture name, so a later create starts with
// nothing held.
void VirtualKey_FreeSlots() {
    delete[] s_slots;
    s_slots = nullptr;
    s_slotCount = 0;
    s_previousHits = SHitSet{};
    s_textureName.clear();
}

// Zeroing also clears every report's unread bit.
void VirtualKey_ClearTouchReports() {
    memset(s_reports, 0, sizeof s_reports);
    s_reportCount = 0;
}

// While 128 reports wait unread, further reports are dropped until the next update empties the
// list.
void VirtualKey_AddTouchReport(int32_t x, int32_t y, int32_t device) {
    // Unread reports fill the list from the front: each step reads them all.
    if (s_reportCount >= IO_TOUCH_REPORTS) return;
    s_reports[s_reportCount++] = STouchPoint{int32_t(kUnread), x, y, device};
}

const STouchPoint* VirtualKey_TouchReports() { return s_reports; }

// NUM_BUTTONS sections IO_BUTTON_0, IO_BUTTON_1 and so on each fill a free slot; a section that
// finds no free slot is skipped. Right and bottom are derived as X + W and Y + H.
void VirtualKey_ReadIni(IniFile* ini) {
    if (!ini) return;
    const int32_t n = ini->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    if (const char* texture = ini->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr)) s_textureName = texture;
    for (int32_t i = 0; i < n; ++i) {
        SVirtualKey* key = VirtualKey_FindFree();
        if (!key) continue;
        char section[32];
        snprintf(section, sizeof section, "IO_BUTTON_%d", int(i));
        key->left = ini->ReadInt(section, "X", 0);
        key->top = ini->ReadInt(section, "Y", 0);
        key->width = ini->ReadInt(section, "W", 0);
        key->height = ini->ReadInt(section, "H", 0);
        key->textureU = ini->ReadInt(section, "U", 0);
        key->textureV = ini->ReadInt(section, "V", 0);
        key->right = key->left + key->width;
        key->bottom = key->top + key->height;
        key->keyCode = KeyFromText(ini->ReadString(section, "KEY", nullptr));
        key->mouseButton = ButtonFromText(ini->ReadString(section, "BUTTON", nullptr));
        key->flags = VIRTUALKEY_ACTIVE;
    }
    IO_ReadTouchOptions(ini);
}

// Reads and marks every unread report, then compares this step's hit set with the last one, so a
// finger that stays on a key keeps it held without a new report deciding a press.
void VirtualKey_Update() {
    if (!s_slots) return;
    // Every slot's rectangle side by side, an empty one for a slot that cannot
    // be touched: each report is tested against all 128 in a loop of fixed
    // length without branches, which the compiler turns into vector code.
    int32_t left[VIRTUALKEY_SLOTS], top[VIRTUALKEY_SLOTS], right[VIRTUALKEY_SLOTS], bottom[VIRTUALKEY_SLOTS];
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j) {
        const SVirtualKey& key = s_slots[j];
        const bool touchable = j < s_slotCount && (key.flags & VIRTUALKEY_ACTIVE);
        // Left 1 and right 0 make a rectangle no x can fall in, so the top and bottom of such a
        // slot never matter.
        left[j] = touchable ? key.left : 1;
        right[j] = touchable ? key.right : 0;
        top[j] = key.top;
        bottom[j] = key.bottom;
    }
    int32_t touched[VIRTUALKEY_SLOTS] = {};
    for (int32_t r = 0; r < s_reportCount; ++r) {
        STouchPoint& report = s_reports[r];
        if (!(uint32_t(report.state) & kUnread)) continue;
        float gx = 0, gy = 0;
        // Reports arrive in device pixels and keys are in GUI coordinates; the result is truncated
        // toward zero.
        Window_DeviceToGUI(float(report.x), float(report.y), &gx, &gy);
        const int32_t x = int32_t(gx), y = int32_t(gy);
        for (int32_t k = 0; k < VIRTUALKEY_SLOTS; ++k)
            touched[k] |= int32_t(left[k] <= x) & int32_t(x < right[k]) & int32_t(top[k] <= y) & int32_t(y < bottom[k]);
        report.state = 0;
    }
    // Every report has been read now, so the list starts empty for the shell's next reports.
    s_reportCount = 0;
    SHitSet hits;
    for (int32_t j = 0; j < VIRTUALKEY_SLOTS; ++j)
        if (touched[j]) hits.Set(j);
    for (int32_t j = 0; j < s_slotCount; ++j) {
        const SVirtualKey& key = s_slots[j];
        if (!(key.flags & VIRTUALKEY_ACTIVE)) continue;
        const bool touched = hits.Has(j);
        // Changed is true only in the step a slot's touch starts or ends.
        ApplyHit(key, touched, touched != s_previousHits.Has(j));
    }
    s_previousHits = hits;
}

// Visible rectangles are drawn untextured in white, scaled from GUI space into the app surface's
// area of the display.
void VirtualKey_Draw() {
    if (!s_slots) return;
    int32_t visible = 0;
    for (int32_t j = 0; j < s_slotCount; ++j)
        if (s_slots[j].flags & VIRTUALKEY_VISIBLE) ++visible;
    if (visible == 0) return;
    const float W = float(Runner_DisplayWidth()), H = float(Runner_DisplayHeight());
    // A negative GUI size means the GUI uses the display size.
    const float gw = g_GUI.width >= 0 ? float(g_GUI.width) : W;
    const float gh = g_GUI.height >= 0 ? float(g_GUI.height) : H;
    if (gw <= 0 || gh <= 0) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GR_AppSurface_GetPosition(&left, &top, &right, &bottom);
    const float ox = float(left), oy = float(top);
    Debug_BeginOverlay();
    auto* v = static_cast<SVertexPosColourTex*>(
        GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, GR_WhiteTexture, sizeof(SVertexPosColourTex), visible * 6));
    if (v) {
        for (int32_t j = 0; j < s_slotCount; ++j) {
            const SVirtualKey& key = s_slots[j];
            if (!(key.flags & VIRTUALKEY_VISIBLE)) continue;
            // With display width 1000, app surface left edge 100 and GUI width 400, a key at x 200
            // lands at 100 + 200 / 400 * 800 = 500; the margin is taken as equal on both sides.
            const float x0 = ox + float(key.left) / gw * (W - 2.0f * ox);
            const float x1 = ox + float(key.right) / gw * (W - 2.0f * ox);
            const float y0 = oy + float(key.top) / gh * (H - 2.0f * oy);
            const float y1 = oy + float(key.bottom) / gh * (H - 2.0f * oy);
            // Two triangles per key, so six vertices each, matching the visible * 6 allocated.
            const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
            for (const auto& c : corners) *v++ = SVertexPosColourTex{c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
        }
    }
    Debug_EndOverlay();
}

// A slot is free when its flags are 0; the lowest free index is returned.
SVirtualKey* VirtualKey_FindFree() {
    for (int32_t j = 0; s_slots && j < s_slotCount; ++j)
        if (s_slots[j].flags == 0) return &s_slots[j];
    return nullptr;
}

SVirtualKey* VirtualKey_Get(int32_t index) {
    return s_slots && index >= 0 && index < s_slotCount ? &s_slots[index] : nullptr;
}

int32_t VirtualKey_SlotCount() { return s_slotCount; }

void VirtualKey_Delete(int32_t index) {
    if (SVirtualKey* key = VirtualKey_Get(index)) key->flags = 0;
}

// Clears all 128 slots, not only those within the current slot count.
void VirtualKey_DeleteAll() {
    for (int32_t j = 0; s_slots && j < VIRTUALKEY_SLOTS; ++j) s_slots[j].flags = 0;
}

// The slot's index is saved across the reset, since SVirtualKey{} would zero it. The returned
// handle is that index + 1, so slot 0 gives 1 and 0 is never a handle.
int32_t VirtualKey_Add(int32_t left, int32_t top, int32_t width, int32_t height, int32_t keyCode) {
    SVirtualKey* key = VirtualKey_FindFree();
    if (!key) return -1;
    const int16_t slot = key->slot;
    *key = SVirtualKey{};
    key->slot = slot;
    key->left = left;
    key->top = top;
    key->width = width;
    key->height = height;
    key->right = left + width;
    key->bottom = top + height;
    key->keyCode = keyCode;
    key->flags = VIRTUALKEY_ACTIVE;
    return slot + 1;
}

const char* VirtualKey_TextureName() { return s_textureName.c_str(); }

// The block is the version, the slot count, then each slot as two 16-bit values (flags, slot) and
// ten 32-bit values, in the order VirtualKey_LoadState reads back.
void VirtualKey_SaveState(IBuffer* buffer) {
    if (!buffer) return;
    auto s32 = [&](int32_t v) { buffer->Write(eBuffer_S32, SValue::Real(v)); };
    auto s16 = [&](int32_t v) { buffer->Write(eBuffer_S16, SValue::Real(v)); };
    s32(kBlockVersion);
    s32(s_slots ? s_slotCount : 0);
    for (int32_t j = 0; s_slots && j < s_slotCount; ++j) {
        const SVirtualKey& k = s_slots[j];
        s16(int16_t(k.flags));
        s16(k.slot);
        for (int32_t v : {k.left, k.top, k.right, k.bottom, k.width, k.height, k.textureU, k.textureV, k.keyCode,
                          k.mouseButton})
            s32(v);
    }
}

bool VirtualKey_LoadState(IBuffer* buffer) {
    if (!buffer) return false;
    bool ok = true;
    // The version is checked before anything changes, so a block of another version leaves the
    // slots as they were.
    if (ReadInt(buffer, eBuffer_S32, &ok) != kBlockVersion || !ok) return false;
    const int32_t count = ReadInt(buffer, eBuffer_S32, &ok);
    if (!ok) return false;
    // A zero or negative count empties the key set without touching the slots' contents.
    if (count <= 0) {
        s_slotCount = count < 0 ? 0 : count;
        return true;
    }
    if (!s_slots) VirtualKey_CreateSlots();
    // The table has 128 slots: entries beyond them are read and dropped.
    for (int32_t j = 0; j < count && ok; ++j) {
        SVirtualKey k{};
        k.flags = uint16_t(ReadInt(buffer, eBuffer_S16, &ok));
        k.slot = int16_t(ReadInt(buffer, eBuffer_S16, &ok));
        int32_t* fields[] = {&k.left, &k.top, &k.right, &k.bottom, &k.width, &k.height,
                             &k.textureU, &k.textureV, &k.keyCode, &k.mouseButton};
        for (int32_t* f : fields) *f = ReadInt(buffer, eBuffer_S32, &ok);
        // A slot whose fields failed to read keeps its old contents, and the loop stops after that
        // entry.
        if (ok && j < VIRTUALKEY_SLOTS) s_slots[j] = k;
    }
    // Capped at 128 even when more entries were read.
    s_slotCount = count < VIRTUALKEY_SLOTS ? count : VIRTUALKEY_SLOTS;
    return true;
}
