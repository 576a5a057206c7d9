/*
 * Keeps the game's table of sprites: sprite pointers indexed by sprite number, a parallel vector
 * of owned names, and a map from name to index. Sprite_Load fills the whole table from a data
 * chunk. Add, replace, duplicate, assign and delete each change one slot; new slots go at the end
 * and deletion leaves a null slot, so numbers already handed out keep their sprite. A URL name
 * starts an HTTP download, and its callback later loads the bytes into the reserved slot and
 * refreshes instances through the registered hook.
 */
#include "Sprite/Sprite_Main.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "Base/Base_Reader.h"
#include "Base/LoadSave_Http.h"
#include "IO/iPad/LoadSave.h"
#include "Support/Support_DsMap.h"
#include "Platform/DebugConsole.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"

// Optional hook called with a sprite index after that sprite's images are replaced; when it is
// null, refreshes do nothing.
void (*g_pSpriteRefreshInstances)(int index) = nullptr;

namespace {
std::vector<CSprite*> s_sprites;
std::vector<char*> s_names;  // owned; null for an empty slot
CNameIndexMap s_nameMap(128);

// Holds what a download needs to load its bytes into the right slot. One record is created per
// request, and Sprite_AddCleanup deletes it.
struct SSpriteDownload {
    int index;
    int frames;
    int xorig, yorig;
    uint32_t flags;  // bit 0 precise, 1 transparent, 2 smooth, 3 preload
};

char* CopyName(const char* text) {
    const size_t n = strlen(text) + 1;
    // The copy is made with VN_Alloc so that FreeSlots, DropSlot and Sprite_Delete can release it
    // with VN_Free.
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

void RefreshInstances(int index) {
    if (g_pSpriteRefreshInstances) g_pSpriteRefreshInstances(index);
}

void FreeSlots() {
    for (size_t i = 0; i < s_sprites.size(); ++i) {
        delete s_sprites[i];
        VN_Free(s_names[i]);
    }
    s_sprites.clear();
    s_names.clear();
    s_nameMap.Clear();
}

bool IsUrl(const char* name) { return strncmp(name, "http://", 7) == 0 || strncmp(name, "https://", 8) == 0; }

// The save area first, then the bundle; false when neither holds the file or
// its path does not fit the path limit.
bool ResolveFile(const char* name, std::string& path) {
    if (LoadSave_SaveFileExists(name)) path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name, 0)) path = LoadSave_BundlePath(name);
    else return false;
    return !path.empty();
}

// A new slot named "__newsprite<index>" holding an empty sprite.
int AppendSlot(bool insertName) {
    // New slots always go at the end, so index 7 gets the name "__newsprite7".
    const int index = int(s_sprites.size());
    char name[64];
    snprintf(name, sizeof name, "__newsprite%d", index);
    s_names.push_back(CopyName(name));
    s_sprites.push_back(new CSprite);
    // Callers that load before naming pass false here, and insert the name through FinishSlot only
    // once the load has worked.
    if (insertName) s_nameMap.Insert(s_names.back(), index);
    return index;
}

// Takes back a slot whose load failed; it is always the last one.
void DropSlot(int index) {
    s_nameMap.Remove(s_names[size_t(index)], index);
    delete s_sprites[size_t(index)];
    VN_Free(s_names[size_t(index)]);
    s_sprites.pop_back();
    s_names.pop_back();
}

void NameSprite(int index) {
    CSprite* s = s_sprites[size_t(index)];
    // The sprite borrows the slot's name pointer rather than holding its own copy.
    s->m_index = index;
    s->m_pName = s_names[size_t(index)];
}

void FinishSlot(int index, bool insertName) {
    NameSprite(index);
    if (insertName) s_nameMap.Insert(s_names[size_t(index)], index);
}

void StartDownload(int index, const char* url, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig) {
    auto* d = new SSpriteDownload{index, frames, xorig, yorig,
                                  uint32_t(precise) | uint32_t(transparent) << 1 | uint32_t(smooth) << 2 | uint32_t(preload) << 3};
    LoadSave_HttpGet(url, Sprite_AddCallback, Sprite_AddCleanup, d);
}

bool IsVectorFile(const char* name) {
    const char* dot = strrchr(name, '.');
    // Only the last dot counts and case is ignored, so "a.b.KLS" is a vector file.
    return dot && strcasecmp(dot, ".kls") == 0;
}

// Loads a file into a sprite: a vector file by its extension, else an image.
int LoadFile(CSprite* s, const char* name, const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig,
             int yorig) {
    if (IsVectorFile(name)) return s->LoadVectorFile(path, xorig, yorig);
    // Plain is the inverse of transparent, so opaque loads skip background removal and smoothing
    // during conversion.
    return s->LoadFromFile(path, frames, precise, transparent, smooth, preload, xorig, yorig, !transparent);
}

int ReplaceFromFile(int index, const char* name, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig,
                    bool plain) {
    std::string path;
    if (!ResolveFile(name, path)) return 0;
    // The slot is held by reference, so creating or deleting the sprite below changes the table
    // itself.
    CSprite*& slot = s_sprites[size_t(index)];
    const bool wasEmpty = slot == nullptr;
    if (wasEmpty) slot = new CSprite;
    const int loaded = slot->LoadFromFile(path.c_str(), frames, precise, transparent, smooth, preload, xorig, yorig, plain);
    if (!loaded) g_pDebugConsole->Output("Sprite_Replace: %s is not an image that can be loaded\n", name);
    if (!loaded && wasEmpty) {
        // Nothing decoded: the slot stays as empty as it was.
        delete slot;
        slot = nullptr;
        return 0;
    }
    NameSprite(index);
    // Removing and then inserting the name puts its map entry back at this index.
    if (s_names[size_t(index)]) {
        s_nameMap.Remove(s_names[size_t(index)], index);
        s_nameMap.Insert(s_names[size_t(index)], index);
    }
    RefreshInstances(index);
    return loaded;
}
}  // namespace

void Sprite_Init() { FreeSlots(); }

bool Sprite_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "SPRT");
    uint32_t count = 0;
    r.ListCount(count);
    std::vector<CSprite*> sprites(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Entry i's reference is read at the chunk offset plus 4 + 4 * i, past the leading four
        // bytes.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero reference leaves slot i null, so later sprites keep their numbers.
        if (ref == 0 || !r.Entry(ref, 60)) continue;
        const char* name = r.String(r.U32());
        // A missing name becomes an empty string, so every loaded sprite has a name.
        names[i] = name ? name : "";
        sprites[i] = new CSprite;
        if (!sprites[i]->LoadFromChunk(r, names[i])) r.Fail("%s (entry %u)", r.Error().c_str(), i);
    }
    // On any failure, every sprite read so far is deleted and the old table is left untouched.
    if (r.Failed()) {
        for (CSprite* s : sprites) delete s;
        r.Report();
        return false;
    }
    FreeSlots();
    s_sprites = std::move(sprites);
    s_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        if (!s_sprites[i]) continue;
        // Names are copied into owned memory because FreeSlots and Sprite_Delete free them with
        // VN_Free.
        s_names[i] = CopyName(names[i]);
        FinishSlot(int(i), true);
    }
    return true;
}

void Sprite_InitTextures() {
    for (CSprite* s : s_sprites)
        if (s) {
            s->CreateTextures();
            s->CreateFrameEntries();
        }
}

void Sprite_Free() {
    for (CSprite* s : s_sprites)
        if (s) s->FreeTextures();
    // The name map points at the names: it goes with them.
    FreeSlots();
}

void Sprite_ShutdownHook() {}

// Deleted slots are still in range but hold null, so they do not exist.
bool Sprite_Exists(int index) { return index >= 0 && size_t(index) < s_sprites.size() && s_sprites[size_t(index)]; }

CSprite* Sprite_Get(int index) { return Sprite_Exists(index) ? s_sprites[size_t(index)] : nullptr; }

const char* Sprite_GetName(int index) {
    return Sprite_Exists(index) && s_names[size_t(index)] ? s_names[size_t(index)] : "<undefined>";
}

int Sprite_Find(const char* name) { return s_nameMap.Find(name); }

int Sprite_Number() { return int(s_sprites.size()); }

// Counts the non-null slots, unlike Sprite_Number, which also counts deleted ones.
int Sprite_CountUsed() {
    int n = 0;
    for (CSprite* s : s_sprites) n += s ? 1 : 0;
    return n;
}

int Sprite_Add(const char* name, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig) {
    if (!name) return -1;
    // A URL gets its slot and name at once and returns the index before any data arrives. The
    // sprite stays empty until the download callback loads it.
    if (IsUrl(name)) {
        const int index = AppendSlot(true);
        NameSprite(index);
        StartDownload(index, name, frames, precise, transparent, smooth, preload, xorig, yorig);
        return index;
    }
    std::string path;
    if (!ResolveFile(name, path)) return -1;
    // The name is inserted only after the load works, so a failed load leaves no lookup entry
    // behind.
    const int index = AppendSlot(false);
    if (!LoadFile(s_sprites[size_t(index)], name, path.c_str(), frames, precise, transparent, smooth, preload, xorig, yorig)) {
        g_pDebugConsole->Output("Sprite_Add: %s is not an image that can be loaded\n", name);
        DropSlot(index);
        return -1;
    }
    FinishSlot(index, true);
    return index;
}

int Sprite_AddAlpha(const char* name, int frames, bool precise, bool preload, int xorig, int yorig) {
    if (!name) return -1;
    std::string path;
    if (!ResolveFile(name, path)) return -1;
    const int index = AppendSlot(true);
    // Alpha loads are always transparent, unsmoothed and plain, so conversion does no background
    // removal or smoothing.
    if (!s_sprites[size_t(index)]->LoadFromFile(path.c_str(), frames, precise, true, false, preload, xorig, yorig, true)) {
        DropSlot(index);
        return -1;
    }
    FinishSlot(index, false);
    return index;
}

int Sprite_AddFromPixels(const uint32_t* pixels, int width, int height, int frames, bool precise, bool smooth, int xorig, int yorig) {
    const int index = AppendSlot(true);
    // Pixels are taken as given: not transparent and plain.
    if (!s_sprites[size_t(index)]->LoadFromPixels(pixels, width, height, frames, precise, false, smooth, xorig, yorig, true)) {
        DropSlot(index);
        return -1;
    }
    FinishSlot(index, false);
    return index;
}

int Sprite_Replace(int index, const char* name, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig) {
    // Out-of-range indices and null names return 0; an empty slot in range gets filled.
    if (index < 0 || size_t(index) >= s_sprites.size() || !name) return 0;
    if (IsUrl(name)) {
        if (!s_sprites[size_t(index)]) s_sprites[size_t(index)] = new CSprite;
        NameSprite(index);
        StartDownload(index, name, frames, precise, transparent, smooth, preload, xorig, yorig);
        // Returns 0 at once, because Sprite_AddCallback replaces the sprite later.
        return 0;
    }
    return ReplaceFromFile(index, name, frames, precise, transparent, smooth, preload, xorig, yorig, !transparent);
}

int Sprite_ReplaceAlpha(int index, const char* name, int frames, bool precise, bool preload, int xorig, int yorig) {
    if (index < 0 || size_t(index) >= s_sprites.size() || !name) return 0;
    return ReplaceFromFile(index, name, frames, precise, true, false, preload, xorig, yorig, true);
}

int Sprite_Delete(int index) {
    if (!Sprite_Exists(index)) return 0;
    CSprite*& s = s_sprites[size_t(index)];
    s->Clear();
    delete s;
    s = nullptr;
    // The slot stays as a null entry so later indices do not shift; its name and its map entry go
    // with it.
    if (s_names[size_t(index)]) s_nameMap.Remove(s_names[size_t(index)], index);
    VN_Free(s_names[size_t(index)]);
    s_names[size_t(index)] = nullptr;
    return 1;
}

int Sprite_Duplicate(int source) {
    if (!Sprite_Exists(source)) return -1;
    const int index = AppendSlot(true);
    CSprite* copy = s_sprites[size_t(index)];
    copy->CopyFrom(s_sprites[size_t(source)]);
    // CopyFrom gives no bitmaps to a copy of a sprite whose frames live only on archive pages.
    // Reading them back gives the copy pixels of its own, after which it draws from its own
    // textures and entries instead of the lent ones.
    if (copy->m_bitmaps.empty() && copy->ReadBackBitmaps()) {
        // Each frame may sit on its page reduced by a whole factor: the copy keeps
        // the reduced pixels and draws at the frame's full size.
        std::vector<STexturePageEntry> old;
        for (TPE e : copy->m_frames) {
            const STexturePageEntry* p = TPE_Get(e);
            old.push_back(p ? *p : STexturePageEntry{});
        }
        if (copy->HasArchiveEntries()) copy->m_frames.clear();
        copy->CreateTextures();
        copy->CreateFrameEntries();
        for (size_t f = 0; f < copy->m_frames.size() && f < old.size(); ++f) {
            STexturePageEntry* e = TPE_Get(copy->m_frames[f]);
            // k is the old entry's whole reduction factor: cropW 64 over width 32 gives k = 2, so
            // a rebuilt entry with cropW 32 gets cropW and ow of 64. An old width of 0 gives k =
            // 1.
            const int k = old[f].w ? old[f].cropW / old[f].w : 1;
            if (!e) continue;
            e->cropW = e->ow = int16_t(e->cropW * k);
            e->cropH = e->oh = int16_t(e->cropH * k);
        }
        copy->BuildPreciseMasks();
    }
    // AppendSlot already inserted the name, so this only binds the sprite.
    FinishSlot(index, false);
    return index;
}

int Sprite_Assign(int target, int source) {
    if (target < 0 || size_t(target) >= s_sprites.size() || !Sprite_Exists(source)) return 0;
    if (target == source) return 1;  // copying onto itself would clear the source first
    CSprite*& dst = s_sprites[size_t(target)];
    if (!dst) dst = new CSprite;
    dst->CopyFrom(s_sprites[size_t(source)]);
    NameSprite(target);
    return 1;
}

int Sprite_CreateEmpty() {
    const int index = AppendSlot(true);
    NameSprite(index);
    return index;
}

int Sprite_AddCallback(const SHttpRequest& request, void* record, int* mapId) {
    const auto* d = static_cast<const SSpriteDownload*>(record);
    *mapId = DsMap_CreateFromPairs(4, "filename", 0.0, request.url, "id", double(d->index), (const char*)nullptr, "http_status",
                                   double(request.httpStatus), (const char*)nullptr, "status", request.length ? 0.0 : -1.0, (const char*)nullptr);
    // A non-200 status, an empty body or a deleted slot skips loading, but the map built above
    // still reports the request.
    if (request.httpStatus != 200 || request.length == 0 || !Sprite_Exists(d->index)) return 60;
    CSprite* s = s_sprites[size_t(d->index)];
    const bool transparent = (d->flags & 2) != 0;
    const uint8_t* b = request.body;
    const size_t n = request.length;
    // Only bodies that start like a JPEG, GIF or PNG file are decoded. Any other body is logged
    // and leaves the sprite as it was.
    const bool known = (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || (n >= 4 && memcmp(b, "GIF8", 4) == 0) ||
                       (n >= 4 && b[0] == 0x89 && memcmp(b + 1, "PNG", 3) == 0);
    if (!known || !s->LoadFromData(b, n, d->frames, (d->flags & 1) != 0, transparent, (d->flags & 4) != 0, d->xorig, d->yorig, !transparent))
        g_pDebugConsole->Output("Failed to decode data in Sprite_Add %s\n", request.url);
    // The sprite is rebound and its instances refreshed even when decoding failed.
    NameSprite(d->index);
    RefreshInstances(d->index);
    return 60;
}

// Frees the record that StartDownload created.
void Sprite_AddCleanup(void* record) { delete static_cast<SSpriteDownload*>(record); }
