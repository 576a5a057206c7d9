// Asynchronous event delivery.
#include "Run/Run_Async.h"

#include "Function/Kalto_Functions.h"
#include "Object/Object_Event.h"
#include "Platform/Platform_Push.h"
#include "Run/Run_EventWalk.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

int32_t Run_AsyncLoad = -1;

namespace {

// Bit (subtype - 60) set for the subtypes HandleAsyncEvent delivers.
constexpr uint32_t ASYNC_DELIVERED_MASK = 0xFEDF;

// Both locks for the phase, released in reverse order however it is left.
struct SAsyncLocks {
    SAsyncLocks() {
        HttpMutex_Lock();
        DsMutex_Lock();
    }
    ~SAsyncLocks() {
        DsMutex_Unlock();
        HttpMutex_Unlock();
    }
    SAsyncLocks(const SAsyncLocks&) = delete;
    SAsyncLocks& operator=(const SAsyncLocks&) = delete;
};

// The result map of the running event: async_load goes back to -1 and the map
// is destroyed when the event is over, also when it is left by an error.
struct SAsyncResult {
    SAsyncResult() { Run_AsyncLoad = -1; }
    ~SAsyncResult() {
        if (Run_AsyncLoad >= 0) DsMap_Destroy(Run_AsyncLoad);
        Run_AsyncLoad = -1;
    }
    SAsyncResult(const SAsyncResult&) = delete;
    SAsyncResult& operator=(const SAsyncResult&) = delete;
};

void DeliverCompleted(HTTP_REQ_CONTEXT* job) {
    {
        SAsyncResult result;
        if (job->post) {
            const int32_t subtype = job->post(job, job->pData, &Run_AsyncLoad);
            if (subtype > 59) HandleAsyncEvent(subtype);
        }
    }
    if (job->cleanup) job->cleanup(job, job->pData);
    delete job;
}

void DeliverProgress(const HTTP_REQ_CONTEXT* job) {
    if (!job->post) return;
    SAsyncResult result;
    const int32_t index = DsMap_Create();
    CDsMap* map = DsMap_Get(index);
    map->AddNamed("id", nullptr, job->id);
    map->AddNamed("status", nullptr, 1.0);
    map->AddNamed("url", job->url.c_str(), 0.0);
    map->AddNamed("contentLength", nullptr, job->contentLength);
    map->AddNamed("sizeDownloaded", nullptr, job->sizeDownloaded);
    Run_AsyncLoad = index;
    HandleAsyncEvent(ASYNC_HTTP);
}

}  // namespace

void HandleAsyncEvent(int32_t subtype) {
    const uint32_t bit = static_cast<uint32_t>(subtype - 60);
    if (bit > 15 || !((ASYNC_DELIVERED_MASK >> bit) & 1u)) return;
    const int64_t threshold = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_OTHER, subtype, threshold, [subtype](CInstance* instance) {
        PerformEvent(instance, instance, instance->objectIndex, EVENT_OTHER, subtype);
    });
}

void Async_DeliverResults() {
    // Push results come first once they exist; then the platform's queued
    // script callbacks; then the job list.
    DispatchPushEvents();
    ScriptCallbacks_Process();
    SAsyncLocks locks;
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* job = g_pHttpHead;
    while (job) {
        if (!job->active) {
            previous = job;
            job = job->pNext;
            continue;
        }
        if (job->perFrame) job->perFrame(job, job->pData);
        if (job->state == HTTP_STATE_COMPLETE) {
            if (previous)
                previous->pNext = job->pNext;
            else
                g_pHttpHead = job->pNext;
            DeliverCompleted(job);
            // Go on from the unlinked job's place rather than from the head:
            // a job visited already gets no second per-frame call or progress
            // event this step. Jobs the event added are met when they follow.
            job = previous ? previous->pNext : g_pHttpHead;
            continue;
        }
        if (job->state == HTTP_STATE_IN_PROGRESS) DeliverProgress(job);
        previous = job;
        job = job->pNext;
    }
}
