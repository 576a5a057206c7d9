// The least of the file, HTTP and ds_map services that the resource stores call.
// Files come from two folders (save area and bundle) set by the caller; HTTP GET
// requests are queued until the caller completes them; event maps are kept as
// key/value lists. The file and data-structure subsystem replaces these bodies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name that is a full path (starting with '/') is taken as it is.
void LoadSave_SetDirectories(const char* saveArea, const char* bundle);

bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name, int flags = 0);
// A full path, or a name in the save area, else in the bundle.
bool LoadSave_FileExists(const char* path);
// Full path of the name in the save area or the bundle (at most size - 1 bytes).
int LoadSave_MakeSavePath(char* out, size_t size, const char* name);
int LoadSave_MakeBundlePath(char* out, size_t size, const char* name);
// The whole file in a new NUL-terminated block (MemoryManager), or null.
uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size);
uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size);
uint8_t* LoadSave_ReadFile(const char* path, size_t* size);

// A finished HTTP transfer as its completion routine sees it.
struct SHttpRequest {
    const char* url;
    int httpStatus;
    const uint8_t* body;
    size_t length;
};
// Returns the Other-event subtype to post with the map it made (*mapId).
using HttpCompletion = int (*)(const SHttpRequest& request, void* record, int* mapId);
using HttpCleanup = void (*)(void* record);
void LoadSave_HttpGet(const char* url, HttpCompletion completion, HttpCleanup cleanup, void* record);

// Stand-in control: completes the oldest queued request (completion, then
// cleanup) and answers the subtype, or -1 when nothing is queued.
int LoadSave_Stub_CompleteNext(int httpStatus, const std::string& body, int* mapId);
int LoadSave_Stub_Pending();
// Discards every queued request through its cleanup routine.
void LoadSave_Stub_DiscardAll();

