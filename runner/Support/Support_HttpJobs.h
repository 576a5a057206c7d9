// The asynchronous job list: every asynchronous request of the runner is an
// HTTP_REQ_CONTEXT in one singly linked list guarded by "HttpMutex"; the step's
// asynchronous phase delivers finished jobs (Run/Run_Async.h).
#pragma once
#include <cstdint>
#include <string>

// ---- asynchronous jobs ---------------------------------------------------------------

constexpr int32_t HTTP_STATE_IN_PROGRESS = 3;
constexpr int32_t HTTP_STATE_COMPLETE = 7;

struct HTTP_REQ_CONTEXT;
// Called once per step for an active job.
using HttpPerFrameFunc = void (*)(HTTP_REQ_CONTEXT* job, void* data);
// Fills the result map, storing its index in *asyncLoad, and answers the Other
// event subtype to post (59 or less: none).
using HttpPostFunc = int32_t (*)(HTTP_REQ_CONTEXT* job, void* data, int32_t* asyncLoad);
// Releases what the callbacks' data holds; the job itself is deleted after it.
using HttpCleanupFunc = void (*)(HTTP_REQ_CONTEXT* job, void* data);

struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT* pNext = nullptr;
    uint8_t active = 1;
    int32_t state = HTTP_STATE_IN_PROGRESS;
    HttpPerFrameFunc perFrame = nullptr;
    HttpPostFunc post = nullptr;
    HttpCleanupFunc cleanup = nullptr;
    void* pData = nullptr;
    std::string url;
    int32_t id = -1;
    int32_t sizeDownloaded = 0;
    int32_t contentLength = -1;
};

// Head of the job list, shared with the threads that add and finish jobs;
// read and changed only while "HttpMutex" is held.
extern HTTP_REQ_CONTEXT* g_pHttpHead;
// "HttpMutex", a recursive lock made on first use and kept for the life of the
// program. Take it before "DsMutex".
void HttpMutex_Lock();
void HttpMutex_Unlock();
// The job id counter: every new job takes the next id (Http_TakeJobId); the
// cloud built-ins answer the id the next job will get without taking it.
int32_t Http_NextJobId();
int32_t Http_TakeJobId();
// Appends the job (owned by the list from now on) under "HttpMutex".
void Http_AddJob(HTTP_REQ_CONTEXT* job);
// Puts the job at the head of the list instead.
void Http_AddJobAtHead(HTTP_REQ_CONTEXT* job);
// Deletes every job through its cleanup callback (game end).
void Http_FreeAll();
