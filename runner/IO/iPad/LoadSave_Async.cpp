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
    auto* job = new HTTP_REQ_CONTEXT;
    job->state = HTTP_STATE_COMPLETE;
    job->post = Post;
    job->cleanup = Cleanup;
    job->pData = new SPosted{map, buffer, subtype};
    Http_AddJob(job);
}

void LoadSave_PostAsyncEvent(int32_t map, int32_t subtype) { LoadSave_PostAsyncEventBuffer(map, -1, subtype); }
