/*
 * Keeps GET requests in a process-wide FIFO until LoadSave_Stub_CompleteNext answers the oldest
 * with the given status and body, running its completion and then its cleanup.
 * LoadSave_Stub_DiscardAll runs only the cleanups.
 */
#include "Base/LoadSave_Http.h"

#include <deque>

namespace {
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
}  // namespace

void LoadSave_HttpGet(const char* url, HttpCompletion completion, HttpCleanup cleanup, void* record) {
    Pending().push_back(PendingGet{url ? url : "", completion, cleanup, record});
}

int LoadSave_Stub_CompleteNext(int httpStatus, const std::string& body, int* mapId) {
    if (Pending().empty()) return -1;
    // Taken off the queue before the callbacks run, so a GET queued by the completion waits its
    // turn.
    PendingGet get = Pending().front();
    Pending().pop_front();
    SHttpRequest request{get.url.c_str(), httpStatus, reinterpret_cast<const uint8_t*>(body.data()), body.size()};
    int id = -1;
    // Without a completion, the subtype and *mapId are both -1.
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
