/*
 * Minimal file and HTTP services over two folder strings, both "." until LoadSave_SetDirectories
 * changes them. Join puts a name under a folder, a file exists when fopen can open it for reading,
 * and a read returns the whole file in a VN_Alloc block with a trailing zero. GET requests wait in
 * a FIFO that LoadSave_Stub_CompleteNext answers oldest first, completion before cleanup.
 */
#include "Base/LoadSave_Stub.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "Platform/MemoryManager.h"

namespace {
std::string s_saveArea = ".", s_bundle = ".";

struct PendingGet {
    std::string url;
    HttpCompletion completion;
    HttpCleanup cleanup;
    void* record;
};
std::deque<PendingGet>& Pending() {
    static std::deque<PendingGet> queue;
    return queue;
}

std::string Join(const std::string& dir, const char* name) {
    // "saves" + "a.ini" and "saves/" + "a.ini" both give "saves/a.ini"; "/tmp/a.ini", or any name
    // under an empty folder, is left as it is.
    if (dir.empty() || name[0] == '/') return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool Readable(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}
}  // namespace

void LoadSave_SetDirectories(const char* saveArea, const char* bundle) {
    // A null folder becomes empty, so names then resolve against the working directory.
    s_saveArea = saveArea ? saveArea : "";
    s_bundle = bundle ? bundle : "";
}

bool LoadSave_SaveFileExists(const char* name) { return name && Readable(Join(s_saveArea, name)); }
bool LoadSave_BundleFileExists(const char* name, int) { return name && Readable(Join(s_bundle, name)); }

// The save area is checked before the bundle.
bool LoadSave_FileExists(const char* path) { return LoadSave_SaveFileExists(path) || LoadSave_BundleFileExists(path); }

// A null name gives -1, and an empty string when there is room; snprintf truncates to size - 1
// bytes.
int LoadSave_MakeSavePath(char* out, size_t size, const char* name) { if (!name) { if (size) *out = 0; return -1; } snprintf(out, size, "%s", Join(s_saveArea, name).c_str()); return 0; }
int LoadSave_MakeBundlePath(char* out, size_t size, const char* name) { if (!name) { if (size) *out = 0; return -1; } snprintf(out, size, "%s", Join(s_bundle, name).c_str()); return 0; }

uint8_t* LoadSave_ReadFile(const char* path, size_t* size) {
    // Reset first, so every null return reports size 0.
    if (size) *size = 0;
    if (!path) return nullptr;
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(f);
    // One byte more for the trailing zero; an empty file gives a one-byte block, not null.
    auto* block = static_cast<uint8_t*>(VN_Alloc(bytes.size() + 1));
    if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    if (size) *size = bytes.size();
    return block;
}

uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size) { return LoadSave_ReadFile(Join(s_saveArea, name).c_str(), size); }
uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size) { return LoadSave_ReadFile(Join(s_bundle, name).c_str(), size); }

void LoadSave_HttpGet(const char* url, HttpCompletion completion, HttpCleanup cleanup, void* record) {
    Pending().push_back(PendingGet{url ? url : "", completion, cleanup, record});
}

int LoadSave_Stub_CompleteNext(int httpStatus, const std::string& body, int* mapId) {
    if (Pending().empty()) return -1;
    // Copied off the queue first, so the callbacks may queue new requests.
    PendingGet get = Pending().front();
    Pending().pop_front();
    SHttpRequest request{get.url.c_str(), httpStatus, reinterpret_cast<const uint8_t*>(body.data()), body.size()};
    int id = -1;
    int subtype = get.completion ? get.completion(request, get.record, &id) : -1;
    if (get.cleanup) get.cleanup(get.record);
    if (mapId) *mapId = id;
    return subtype;
}

int LoadSave_Stub_Pending() { return static_cast<int>(Pending().size()); }

void LoadSave_Stub_DiscardAll() {
    while (!Pending().empty()) {
        PendingGet get = Pending().front();
        Pending().pop_front();
        if (get.cleanup) get.cleanup(get.record);
    }
}

