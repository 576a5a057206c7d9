// Queued HTTP GET requests that the resource stores make. Requests wait until
// the caller completes them; the completion makes the event map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
