/*
 * Keeps the game's backgrounds in index-addressed slots, with s_backgrounds and s_names held at
 * the same length and a null slot standing for a deleted background. Background_Load swaps in a
 * whole new set from a BGND chunk only once every entry has loaded. Files are looked up in the
 * save area first, then the bundle; URLs start an HTTP download whose callbacks,
 * Background_HttpLoaded and Background_HttpCleanup, fill the slot later and free the download
 * record. New backgrounds are appended, so deleting one never shifts the others.
 */
#include "Background/Background_Main.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Background/Background_Class.h"
#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {
std::vector<CBackground*> s_backgrounds;
// A slot can also hold a background with a null name, since Replace and Assign fill empty slots
// without naming them.
std::vector<char*> s_names;  // owned; null for an empty slot

// One per download, made in StartDownload and freed by Background_HttpCleanup.
struct SBackgroundDownload {
    int index;
    int flags;  // 1 remove background, 2 smooth, 4 preload
};

// The copy comes from VN_Alloc and must be released with VN_Free; text must not be null.
char* CopyName(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Case-sensitive prefix test.
bool IsUrl(const char* name) { return strncmp(name, "http://", 7) == 0 || strncmp(name, "https://", 8) == 0; }

// The save-area path of the name, else its bundle path; false when neither holds it.
bool ResolveFile(const char* name, std::string& path) {
    if (LoadSave_SaveFileExists(name)) path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name, 0)) path = LoadSave_BundlePath(name);
    else return false;
    return !path.empty();
}

// Undoes Background_CreateNew after a failed load so no empty slot is left at the end.
void DropLast() {
    delete s_backgrounds.back();
    VN_Free(s_names.back());
    s_backgrounds.pop_back();
    s_names.pop_back();
}

void StartDownload(int index, const char* url, bool removeBack, bool smooth, bool preload) {
    auto* d = new SBackgroundDownload{index, (removeBack ? 1 : 0) | (smooth ? 2 : 0) | (preload ? 4 : 0)};
    LoadSave_HttpGet(url, 0, Background_HttpLoaded, Background_HttpCleanup, d);
}

// A missing file changes nothing. An empty slot keeps a background only if the load succeeds; a
// filled one keeps its old image on failure.
int ReplaceFromFile(int index, const char* name, bool removeBack, bool smooth, bool preload, bool convert) {
    std::string path;
    if (!ResolveFile(name, path)) return 0;
    CBackground*& slot = s_backgrounds[size_t(index)];
    const bool wasEmpty = slot == nullptr;
    if (wasEmpty) slot = new CBackground;
    const int loaded = slot->LoadFromFile(path.c_str(), removeBack, smooth, preload, convert);
    if (!loaded && wasEmpty) {
        delete slot;
        slot = nullptr;
    }
    return loaded;
}
}  // namespace

// Everything loads into local vectors, so a failure part way frees them and leaves the current set
// in place. A zero reference leaves that index empty. Names point into the reader's data until
// they are copied after success.
bool Background_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "BGND");
    uint32_t count = 0;
    r.ListCount(count);
    std::vector<CBackground*> backgrounds(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Each entry's reference sits in the list after the count word; seeking is needed because
        // loading the previous entry moved the cursor.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        if (ref == 0 || !r.Entry(ref, 20)) continue;
        const char* name = r.String(r.U32());
        names[i] = name ? name : "";
        backgrounds[i] = new CBackground;
        if (!backgrounds[i]->LoadFromChunk(r)) r.Fail("%s (entry %u)", r.Error().c_str(), i);
    }
    if (r.Failed()) {
        for (CBackground* b : backgrounds) delete b;
        r.Report();
        return false;
    }
    Background_FreeAll();
    s_backgrounds = std::move(backgrounds);
    s_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (s_backgrounds[i]) s_names[i] = CopyName(names[i]);
    return true;
}

void Background_FreeAll() {
    for (size_t i = 0; i < s_backgrounds.size(); ++i) {
        delete s_backgrounds[i];
        VN_Free(s_names[i]);
    }
    s_backgrounds.clear();
    s_names.clear();
}

void Background_Free() {
    for (CBackground* b : s_backgrounds)
        if (b) b->FreeTexture();
    Background_FreeAll();
}

// Rebuilds each texture, then the own page entry so it names the new texture id; archive entries
// stay as they are.
void Background_InitTextures() {
    for (CBackground* b : s_backgrounds)
        if (b) {
            b->RecreateTexture();
            b->MakePageEntry();
        }
}

// Counts empty slots too.
int Background_Number() { return int(s_backgrounds.size()); }

bool Background_Exists(int index) { return index >= 0 && size_t(index) < s_backgrounds.size() && s_backgrounds[size_t(index)]; }

const char* Background_GetName(int index) {
    return Background_Exists(index) && s_names[size_t(index)] ? s_names[size_t(index)] : "<undefined>";
}

// Returns the first exact, case-sensitive match, or -1.
int Background_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_backgrounds.size(); ++i)
        if (s_backgrounds[i] && s_names[i] && strcmp(s_names[i], name) == 0) return int(i);
    return -1;
}

CBackground* Background_Get(int index) { return Background_Exists(index) ? s_backgrounds[size_t(index)] : nullptr; }

// Names follow the index: index 7 gets "__newbackground7".
int Background_CreateNew() {
    const int index = int(s_backgrounds.size());
    char name[256];
    snprintf(name, sizeof name, "__newbackground%d", index);
    s_names.push_back(CopyName(name));
    s_backgrounds.push_back(new CBackground);
    return index;
}

// A URL returns its index at once, with an empty background until the download lands. Conversion
// is asked for only without background removal. A failed file load drops the new slot and returns
// -1.
int Background_Add(const char* name, bool removeBack, bool smooth, bool preload) {
    if (!name) return -1;
    if (IsUrl(name)) {
        const int index = Background_CreateNew();
        StartDownload(index, name, removeBack, smooth, preload);
        return index;
    }
    std::string path;
    if (!ResolveFile(name, path)) return -1;
    const int index = Background_CreateNew();
    if (!s_backgrounds.back()->LoadFromFile(path.c_str(), removeBack, smooth, preload, !removeBack)) {
        DropLast();
        return -1;
    }
    return index;
}

int Background_AddAlpha(const char* name, bool preload) {
    if (!name) return -1;
    std::string path;
    if (!ResolveFile(name, path)) return -1;
    const int index = Background_CreateNew();
    if (!s_backgrounds.back()->LoadFromFile(path.c_str(), true, false, preload, true)) {
        DropLast();
        return -1;
    }
    return index;
}

// A URL returns 0 even though the download has started; the outcome comes through the callback.
int Background_Replace(int index, const char* name, bool removeBack, bool smooth, bool preload) {
    if (index < 0 || !name || size_t(index) >= s_backgrounds.size()) return 0;
    if (IsUrl(name)) {
        if (!s_backgrounds[size_t(index)]) s_backgrounds[size_t(index)] = new CBackground;
        StartDownload(index, name, removeBack, smooth, preload);
        return 0;
    }
    return ReplaceFromFile(index, name, removeBack, smooth, preload, !removeBack);
}

int Background_ReplaceAlpha(int index, const char* name, bool preload) {
    if (index < 0 || !name || size_t(index) >= s_backgrounds.size()) return 0;
    return ReplaceFromFile(index, name, true, false, preload, true);
}

// The slot stays as null so later indices keep their meaning.
int Background_Delete(int index) {
    if (!Background_Exists(index)) return 0;
    delete s_backgrounds[size_t(index)];
    s_backgrounds[size_t(index)] = nullptr;
    VN_Free(s_names[size_t(index)]);
    s_names[size_t(index)] = nullptr;
    return 1;
}

// DetachFromPage gives the copy its own pixels when the source draws from the archive; when the
// source already had a bitmap, the copy keeps the bitmap Assign gave it.
int Background_Duplicate(int index) {
    if (!Background_Exists(index)) return -1;
    const int copy = Background_CreateNew();
    s_backgrounds[size_t(copy)]->Assign(s_backgrounds[size_t(index)]);
    s_backgrounds[size_t(copy)]->DetachFromPage();
    return copy;
}

// An empty target slot gets a new background first.
int Background_Assign(int target, int source) {
    if (!Background_Exists(source) || target < 0 || size_t(target) >= s_backgrounds.size() || target == source) return 0;
    if (!s_backgrounds[size_t(target)]) s_backgrounds[size_t(target)] = new CBackground;
    s_backgrounds[size_t(target)]->Assign(s_backgrounds[size_t(source)]);
    return 1;
}

// The map reports filename, id, http_status and status, which is 0 with a body and -1 without. The
// image loads only on HTTP 200 with a body and only if the slot still exists, so a slot deleted
// meanwhile is left alone; the removal flag turns conversion off as in Background_Add.
int32_t Background_HttpLoaded(HTTP_REQ_CONTEXT* job, void* record, int32_t* mapId) {
    const auto* d = static_cast<const SBackgroundDownload*>(record);
    const int32_t length = job->hasResponse ? job->sizeDownloaded - 1 : 0;
    *mapId = DsMap_CreateFromPairs(4, "filename", 0.0, job->url.c_str(), "id", double(d->index), (const char*)nullptr, "http_status",
                                   double(job->httpStatus), (const char*)nullptr, "status", length > 0 ? 0.0 : -1.0, (const char*)nullptr);
    if (job->httpStatus == 200 && length > 0 && job->body && Background_Exists(d->index)) {
        const bool removeBack = d->flags & 1;
        s_backgrounds[size_t(d->index)]->LoadFromData(job->url.c_str(), job->body, size_t(length), removeBack, (d->flags & 2) != 0,
                                                      (d->flags & 4) != 0, !removeBack);
    }
    return 60;
}

void Background_HttpCleanup(HTTP_REQ_CONTEXT* job, void* record) {
    delete static_cast<SBackgroundDownload*>(record);
    job->pData = nullptr;
}
