// The asynchronous job list (see Support_HttpJobs.h).
#include "Support/Support_HttpJobs.h"

#include "Platform/Mutex.h"

namespace {

Mutex& HttpMutex() {
    static Mutex mutex("HttpMutex");
    return mutex;
}

}  // namespace

// ---- asynchronous jobs ---------------------------------------------------------------

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

namespace {
int32_t s_nextJobId = 0;
}

int32_t Http_NextJobId() {
    MutexLock lock(HttpMutex());
    return s_nextJobId;
}
int32_t Http_TakeJobId() {
    MutexLock lock(HttpMutex());
    return s_nextJobId++;
}

void HttpMutex_Lock() { HttpMutex().Lock(); }
void HttpMutex_Unlock() { HttpMutex().Unlock(); }

void Http_AddJob(HTTP_REQ_CONTEXT* job) {
    if (!job) return;
    MutexLock lock(HttpMutex());
    job->pNext = nullptr;
    HTTP_REQ_CONTEXT** link = &g_pHttpHead;
    while (*link) link = &(*link)->pNext;
    *link = job;
}

void Http_AddJobAtHead(HTTP_REQ_CONTEXT* job) {
    if (!job) return;
    MutexLock lock(HttpMutex());
    job->pNext = g_pHttpHead;
    g_pHttpHead = job;
}

void Http_FreeAll() {
    MutexLock lock(HttpMutex());
    while (HTTP_REQ_CONTEXT* job = g_pHttpHead) {
        g_pHttpHead = job->pNext;
        if (job->cleanup) job->cleanup(job, job->pData);
        delete job;
    }
}
