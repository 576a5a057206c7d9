// The asynchronous job list (see Support_HttpJobs.h).
#include "Support/Support_HttpJobs.h"

#include <cstring>

#include "Platform/Mutex.h"
#include "Platform/Platform_Http.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

namespace {

// A function-local static, so the mutex exists from the first call that locks it.
Mutex& HttpMutex() {
    static Mutex mutex("HttpMutex");
    return mutex;
}

}  // namespace

// ---- asynchronous jobs ---------------------------------------------------------------

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

namespace {
// Job ids start at 0 and only grow. Every read or change of this counter happens with HttpMutex
// held.
int32_t s_nextJobId = 0;
}

// This only peeks at the id the next job will get. Http_TakeJobId consumes it.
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

// Pushes the job at the head, unlike Http_AddJob, which walks to the tail.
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

// ---- the job record ---------------------------------------------------------------------

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    // Http_FreeAll deletes jobs with HttpMutex already held, so this lock is taken a second time
    // by the same thread there. DsMutex is taken after HttpMutex, in that order.
    MutexLock lock(HttpMutex());
    delete[] body;
    body = nullptr;
    // A headerMap of -1 means the job owns no header map.
    if (headerMap != -1) {
        DsMutexLock ds;
        DsMap_DestroyIndex(headerMap);
        headerMap = -1;
    }
}

HTTP_REQ_CONTEXT* Http_CreateJob(const char* url, int32_t bodyCapacity, HttpPostFunc post, HttpCleanupFunc cleanup,
                                 void* data, bool append) {
    // HttpMutex is locked first, then DsMutex, the same order as the destructor, because creation
    // touches both the list and a map.
    MutexLock lock(HttpMutex());
    DsMutexLock ds;
    auto* job = new HTTP_REQ_CONTEXT;
    job->flags = 0;
    if (bodyCapacity > 0) {
        job->body = new uint8_t[size_t(bodyCapacity)];
        // A fresh body buffer is filled with 0xFF bytes.
        memset(job->body, 0xFF, size_t(bodyCapacity));
    }
    job->bodyCapacity = bodyCapacity;
    job->sizeDownloaded = 0;
    job->contentLength = -1;
    job->state = HTTP_STATE_CREATED;
    job->active = 1;
    // The job goes to the tail only when appending into a non-empty list. Otherwise it becomes the
    // head, which for an empty list is the same result.
    if (append && g_pHttpHead) {
        HTTP_REQ_CONTEXT** link = &g_pHttpHead;
        while (*link) link = &(*link)->pNext;
        *link = job;
    } else {
        job->pNext = g_pHttpHead;
        g_pHttpHead = job;
    }
    job->post = post;
    job->cleanup = cleanup;
    job->perFrame = nullptr;
    job->pData = data;
    if (url) job->url = url;
    // The id is taken with the lock held. The platform calls later find the job by this id.
    job->id = s_nextJobId++;
    // The status reads 200 until a completion reports the real one.
    job->httpStatus = 200;
    // Each job owns a fresh header map, which its destructor destroys.
    job->headerMap = DsMap_CreateEmpty();
    return job;
}

HTTP_REQ_CONTEXT* Http_FindJob(int32_t id) {
    MutexLock lock(HttpMutex());
    // Returns the first job with the id, or null. The lock is released when the function returns.
    for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext)
        if (job->id == id) return job;
    return nullptr;
}

// Cuts headerText in place and fills the job's header map. "A: 1\r\nB: 2\r\n" yields A to "1" and
// B to "2".
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* job, char* headerText) {
    if (!job || !headerText) return;
    DsMutexLock ds;
    CDsMap* map = DsMap_Get(job->headerMap);
    char* p = headerText;
    while (*p) {
        char* line = p;
        while (*p && *p != '\r' && *p != '\n') ++p;
        // A run of CR and LF is one cut: empty lines vanish.
        while (*p == '\r' || *p == '\n') *p++ = '\0';
        char* colon = strstr(line, ": ");
        // A line without ": ", or a job whose map is gone, adds nothing.
        if (!colon || !map) continue;
        *colon = '\0';
        map->AddNamed(line, colon + 2, 0.0);  // Add: the first of a repeated name stays
    }
}

// ---- HTTP requests ----------------------------------------------------------------------

namespace {
// Every request's body buffer starts at 131072 bytes.
constexpr int32_t HTTP_BODY_CAPACITY = 131072;
}

HTTP_REQ_CONTEXT* LoadSave_HttpGet(const char* url, int32_t, HttpPostFunc completion, HttpCleanupFunc cleanup,
                                   void* data) {
    HTTP_REQ_CONTEXT* job = Http_CreateJob(url, HTTP_BODY_CAPACITY, completion, cleanup, data, false);
    // The platform receives the job id, which its progress, failure and completion calls pass
    // back.
    IOS_HttpGet(url, job->id);
    return job;
}

HTTP_REQ_CONTEXT* LoadSave_HttpPost(const char* url, const char* postText, HttpPostFunc completion,
                                    HttpCleanupFunc cleanup, void* data) {
    HTTP_REQ_CONTEXT* job = Http_CreateJob(url, HTTP_BODY_CAPACITY, completion, cleanup, data, false);
    IOS_HttpPost(url, postText, job->id);
    return job;
}

HTTP_REQ_CONTEXT* LoadSave_HttpRequest(const char* url, const char* method, const char* headerText,
                                       const uint8_t* body, HttpPostFunc completion, HttpCleanupFunc cleanup,
                                       void* data, int32_t bodyLength) {
    HTTP_REQ_CONTEXT* job = Http_CreateJob(url, HTTP_BODY_CAPACITY, completion, cleanup, data, false);
    IOS_HttpRequest(url, method, headerText, body, job->id, bodyLength);
    return job;
}

// The first job with the id is marked in progress. Received bytes add to sizeDownloaded, capped at
// INT32_MAX: 2147483640 + 100 gives 2147483647.
void LoadSave_HttpRequestProgress(int32_t id, int32_t contentLength, int32_t received) {
    for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext) {
        if (job->id != id) continue;
        job->state = HTTP_STATE_IN_PROGRESS;
        const int64_t total = int64_t(job->sizeDownloaded) + received;
        job->sizeDownloaded = total > INT32_MAX ? INT32_MAX : int32_t(total);
        job->contentLength = contentLength;
        return;
    }
}

// The loop does not stop at a match, so every job with that id is marked failed.
void LoadSave_HttpRequestFailed(int32_t id) {
    for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext)
        if (job->id == id) job->failed = true;
}

void LoadSave_HttpRequestCompleted(const uint8_t* body, int32_t httpStatus, const char* headerText, int32_t id,
                                   int32_t length, const char* finalUrl) {
    // A negative length is treated as an empty body.
    if (length < 0) length = 0;
    for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext) {
        if (job->id != id) continue;
        job->state = HTTP_STATE_COMPLETE;
        job->httpStatus = httpStatus;
        if (headerText) {
            // Parsing cuts the text in place, so each matching job gets its own copy and the
            // caller's text stays whole.
            std::string text = headerText;  // cut in place: a copy per job
            Http_ParseResponseHeaders(job, text.data());
        }
        if (finalUrl) job->url = finalUrl;
        if (body) {
            delete[] job->body;
            // One extra zero byte ends the body. For length 5, bodyCapacity and sizeDownloaded
            // both become 6.
            job->body = new uint8_t[size_t(length) + 1];
            if (length > 0) memcpy(job->body, body, size_t(length));
            job->body[length] = 0;
            job->bodyCapacity = length + 1;
            job->sizeDownloaded = length + 1;
            job->hasResponse = true;
        }
    }
}
