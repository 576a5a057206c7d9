// Completed jobs that carry a result map (see LoadSave_Async.h).
#include "IO/iPad/LoadSave_Async.h"

#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

struct SPostedMap {
    int32_t map;
    int32_t subtype;
};

int32_t PostMap(HTTP_REQ_CONTEXT*, void* data, int32_t* asyncLoad) {
    auto* posted = static_cast<SPostedMap*>(data);
    *asyncLoad = posted->map;
    posted->map = -1;  // the delivery destroys it after the event
    return posted->subtype;
}

void FreePosted(HTTP_REQ_CONTEXT*, void* data) {
    auto* posted = static_cast<SPostedMap*>(data);
    if (posted->map >= 0) DsMap_Destroy(posted->map);
    delete posted;
}

}  // namespace

void LoadSave_PostAsyncEvent(int32_t map, int32_t subtype) {
    auto* job = new HTTP_REQ_CONTEXT;
    job->state = HTTP_STATE_COMPLETE;
    job->post = PostMap;
    job->cleanup = FreePosted;
    job->pData = new SPostedMap{map, subtype};
    Http_AddJob(job);
}
