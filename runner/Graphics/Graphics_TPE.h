// Texture-page entries and the handles every resource holds for them.
#pragma once
#include <cstdint>

// Where one image lies on a texture page. The same 22-byte layout is used in the
// archive's TPAG records (read in place, rewritten in place by the texture load)
// and in entries that resources own.
struct STexturePageEntry {
    int16_t x, y, w, h;  // source rectangle on the page
    int16_t xo, yo;      // target offset inside the untrimmed image
    int16_t cropW, cropH;  // target size
    int16_t ow, oh;      // bounding (untrimmed) size
    int16_t tp;          // texture page number
};
static_assert(sizeof(STexturePageEntry) == 22, "archive record layout");

// Handle of an entry in the table of loaded entries. It is not a number a script
// can forge into an address: only the table turns it into an entry, and a handle
// whose entry was freed (even when its slot was reused) gives null.
struct TPE {
    int32_t index = -1;
    uint32_t generation = 0;
    explicit operator bool() const { return index >= 0; }
    friend bool operator==(const TPE&, const TPE&) = default;
};

// An archive record, kept where it is (the archive outlives the game). The same
// record always gives the same handle.
TPE TPE_FromArchive(STexturePageEntry* record);
// A new entry owned by a resource, holding a copy of the value.
TPE TPE_CreateOwn(const STexturePageEntry& value);
// Frees an own entry; archive handles and null handles are ignored.
void TPE_Free(TPE handle);
// The entry, or null for a null, freed or stale handle.
STexturePageEntry* TPE_Get(TPE handle);
bool TPE_IsOwn(TPE handle);
// Game end: forgets every archive entry and frees every own entry still held.
void TPE_FreeAll();
// Number of live handles.
int TPE_LiveCount();

// What a resource draws from: a page entry when it has one, else a whole texture
// by its texture table id (-1 for none).
struct TextureRef {
    TPE entry;
    int texture = -1;
    bool IsEntry() const { return static_cast<bool>(entry); }
    bool IsNone() const { return !entry && texture < 0; }
};
