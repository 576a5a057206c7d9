// Completed jobs that carry a ready result map.
#include "IO/iPad/LoadSave_Async.h"

#include <cstdint>

#include "Buffer/Buffer_Manager.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

struct SPosted {
    int32_t map;
    int32_t buffer;  // -1 none
    int32_t subtype;
};

int32_t Post(HTTP_REQ_CONTEXT*, void* data, int32_t* asyncLoad) {
    SPosted* posted = static_cast<SPosted*>(data);
    *asyncLoad = posted->map;
    posted->map = -1;  // async_load's now: destroyed after the event
    return posted->subtype;
}

void Cleanup(HTTP_REQ_CONTEXT*, void* data) {
    SPosted* posted = static_cast<SPosted*>(data);
    if (posted->map >= 0) DsMap_Destroy(posted->map);
    if (posted->buffer >= 0) Buffer_Free(posted->buffer);
    delete posted;
}

}  // namespace

void LoadSave_PostAsyncEventBuffer(int32_t map, int32_t buffer, int32_t subtype) {
    // At the tail: posted events arrive in posting order.
    HttpMutex_Lock();
    HTTP_REQ_CONTEXT* job = Http_CreateJob(nullptr, 0, Post, Cleanup, new SPosted{map, buffer, subtype}, true);
    job->state = HTTP_STATE_COMPLETE;
    HttpMutex_Unlock();
}

void LoadSave_PostAsyncEvent(int32_t map, int32_t subtype) { LoadSave_PostAsyncEventBuffer(map, -1, subtype); }
