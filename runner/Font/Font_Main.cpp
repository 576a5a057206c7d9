/*
 * Keeps the game's fonts in two parallel vectors, one of CFont pointers and one of owned name
 * copies, so that one index names the same slot in both; a null font pointer marks an empty or
 * deleted slot. Font_Load fills the store from a FONT chunk only when every entry parses. Font_Add
 * and the sprite builders append slots named "__newfont" plus their index. Font_Delete empties a
 * slot without shifting later indices. Font_Init frees everything and is called by both Font_Load
 * and Font_FreeAll, and the FreeType library is created on first request and released by a static
 * object's destructor at process exit.
 */
#include "Font/Font_Main.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_Reader.h"
#include "Font/Font_Class.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {
// Index-aligned with s_names: every function here leaves both vectors the same size, so a font's
// name is always at its own index.
std::vector<CFont*> s_fonts;
std::vector<char*> s_names;  // owned; null for an empty slot
// Reported by Font_Capacity and never below the slot count. It grows in steps of 5 as slots are
// added and is set to the entry count by Font_Load, so after one add to an empty store there is 1
// slot and the capacity is 5.
int s_capacity = 0;

// The handle is released by the destructor of the static instance below, and only when
// initialisation succeeded.
struct FreeTypeLibrary {
    FT_Library handle = nullptr;
    ~FreeTypeLibrary() {
        if (handle) FT_Done_FreeType(handle);
    }
};
FreeTypeLibrary s_freeType;

// The copy includes the terminating zero and is allocated with VN_Alloc, so it is released with
// VN_Free, as Font_Init and Font_Delete do.
char* CopyName(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Appends at the end and returns the new index; the slot is named from that index, so index 3
// becomes "__newfont3".
int AddSlot(CFont* font) {
    // Capacity grows only when the store is full, e.g. 0 to 5 on the first add and 5 to 10 on the
    // sixth.
    if (int(s_fonts.size()) == s_capacity) s_capacity += 5;
    s_fonts.reserve(size_t(s_capacity));
    s_names.reserve(size_t(s_capacity));
    const int index = int(s_fonts.size());
    char name[256];
    snprintf(name, sizeof name, "__newfont%d", index);
    s_fonts.push_back(font);
    s_names.push_back(CopyName(name));
    return index;
}

// The UTF-8 text of the characters first .. first + count - 1.
std::string ConsecutiveMap(int first, int count) {
    std::string map;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = uint32_t(first + i);
        // Zero and values above the Unicode maximum are skipped, so the map can hold fewer
        // characters than count and never contains a zero byte that would cut short the C string
        // callers pass on.
        if (c == 0 || c > 0x10FFFF) continue;
        if (c < 0x80) {
            map += char(c);
        } else if (c < 0x800) {
            // Two-byte form, e.g. 233: 0xC0 | (233 >> 6) = 0xC3 and 0x80 | (233 & 0x3F) = 0xA9.
            map += char(0xC0 | (c >> 6));
            map += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            map += char(0xE0 | (c >> 12));
            map += char(0x80 | ((c >> 6) & 0x3F));
            map += char(0x80 | (c & 0x3F));
        } else {
            map += char(0xF0 | (c >> 18));
            map += char(0x80 | ((c >> 12) & 0x3F));
            map += char(0x80 | ((c >> 6) & 0x3F));
            map += char(0x80 | (c & 0x3F));
        }
    }
    return map;
}

// An unknown sprite counts as 0 frames, which makes ConsecutiveMap return an empty map.
int FrameCount(int sprite) {
    const CSprite* s = Sprite_Get(sprite);
    return s ? s->m_numFrames : 0;
}
}  // namespace

FT_LibraryRec_* Font_FreeTypeLibrary() {
    if (!s_freeType.handle) {
        const FT_Error e = FT_Init_FreeType(&s_freeType.handle);
        if (e) {
            g_pDebugConsole->Output("Error while initialising FreeType %d\n", e);
            // A failed start leaves the handle null so the destructor skips it and the next call
            // tries again.
            s_freeType.handle = nullptr;
        }
    }
    return s_freeType.handle;
}

// Each call also makes sure FreeType has been started before it destroys every font and name and
// empties the store.
void Font_Init() {
    Font_FreeTypeLibrary();
    for (size_t i = 0; i < s_fonts.size(); ++i) {
        delete s_fonts[i];
        VN_Free(s_names[i]);
    }
    s_fonts.clear();
    s_names.clear();
    s_capacity = 0;
}

bool Font_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "FONT");
    uint32_t count = 0;
    r.ListCount(count);
    // Entries are parsed into local vectors first, so a failed parse deletes only these new fonts
    // and the store is untouched.
    std::vector<CFont*> fonts(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Entry i's reference sits in the list that follows the 4-byte count. A zero reference or
        // a rejected entry leaves the slot null: it is counted but empty.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        if (ref == 0 || !r.Entry(ref, 44)) continue;
        const char* name = r.String(r.U32());
        // A missing name becomes empty, so every loaded font still gets a name copy below.
        names[i] = name ? name : "";
        fonts[i] = new CFont;
        // The failure message adds the entry index to the font's own error.
        if (!fonts[i]->LoadFromChunk(r)) r.Fail("%s (entry %u)", r.Error().c_str(), i);
    }
    if (r.Failed()) {
        for (CFont* f : fonts) delete f;
        r.Report();
        return false;
    }
    // The old fonts are freed only now that the whole chunk has parsed.
    Font_Init();
    s_fonts = std::move(fonts);
    s_capacity = int(count);
    s_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (s_fonts[i]) s_names[i] = CopyName(names[i]);
    return true;
}

// Textures are released before Font_Init deletes the fonts that own them.
void Font_FreeAll() {
    for (CFont* f : s_fonts)
        if (f) f->FreeTexture();
    Font_Init();
}

int Font_Number() { return int(s_fonts.size()); }
int Font_Capacity() { return s_capacity; }

// False for out-of-range indices and for empty or deleted slots.
bool Font_Exists(int index) { return index >= 0 && size_t(index) < s_fonts.size() && s_fonts[size_t(index)]; }

const char* Font_GetName(int index) { return Font_Exists(index) && s_names[size_t(index)] ? s_names[size_t(index)] : "<undefined>"; }

int Font_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_fonts.size(); ++i)
        if (s_fonts[i] && s_names[i] && strcmp(s_names[i], name) == 0) return int(i);
    return -1;
}

CFont* Font_Get(int index) { return Font_Exists(index) ? s_fonts[size_t(index)] : nullptr; }

// Unlike Font_Number, which counts empty slots as well.
int Font_CountLoaded() {
    int n = 0;
    for (CFont* f : s_fonts) n += f ? 1 : 0;
    return n;
}

int Font_Add(const char* fileName, bool bold, bool italic, int first, int last, float size) {
    auto* font = new CFont;
    font->ConstructFreeType(fileName, bold, italic, first, last, size);
    return AddSlot(font);
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation) {
    return Font_AddSpriteExt(sprite, ConsecutiveMap(first, FrameCount(sprite)).c_str(), proportional, separation);
}

int Font_AddSpriteExt(int sprite, const char* map, bool proportional, int separation) {
    auto* font = new CFont;
    font->ConstructFromSprite(sprite, map, proportional, separation);
    return AddSlot(font);
}

int Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation) {
    return Font_ReplaceSpriteExt(index, sprite, ConsecutiveMap(first, FrameCount(sprite)).c_str(), proportional, separation);
}

// An out-of-range index returns 0 and builds nothing. An empty slot in range is refilled and, when
// it has no name, gets a generated one; a named slot keeps its name.
int Font_ReplaceSpriteExt(int index, int sprite, const char* map, bool proportional, int separation) {
    if (index < 0 || size_t(index) >= s_fonts.size()) return 0;
    auto* font = new CFont;
    font->ConstructFromSprite(sprite, map, proportional, separation);
    delete s_fonts[size_t(index)];
    s_fonts[size_t(index)] = font;
    if (!s_names[size_t(index)]) {
        char name[256];
        snprintf(name, sizeof name, "__newfont%d", index);
        s_names[size_t(index)] = CopyName(name);
    }
    return 1;
}

// The slot itself stays, so later indices and Font_Number do not change.
int Font_Delete(int index) {
    if (!Font_Exists(index)) return 0;
    delete s_fonts[size_t(index)];
    s_fonts[size_t(index)] = nullptr;
    VN_Free(s_names[size_t(index)]);
    s_names[size_t(index)] = nullptr;
    return 1;
}
