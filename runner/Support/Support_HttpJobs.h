// The asynchronous job list: every asynchronous request of the runner is an
// HTTP_REQ_CONTEXT in one singly linked list guarded by "HttpMutex"; the step's
// asynchronous phase delivers finished jobs (Run/Run_Async.h).
#pragma once
#include <cstdint>
#include <string>

// ---- asynchronous jobs ---------------------------------------------------------------

constexpr int32_t HTTP_STATE_CREATED = 1;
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
    HTTP_REQ_CONTEXT() = default;
    // Frees the body; destroys the header map (under "HttpMutex", then "DsMutex").
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* pNext = nullptr;
    uint8_t active = 1;
    int32_t state = HTTP_STATE_IN_PROGRESS;
    HttpPerFrameFunc perFrame = nullptr;
    HttpPostFunc post = nullptr;
    HttpCleanupFunc cleanup = nullptr;
    void* pData = nullptr;
    std::string url;
    int32_t id = -1;
    int32_t httpStatus = 200;
    int32_t headerMap = -1;  // ds_map of the response headers, lives as long as the job
    int32_t flags = 0;       // 1: a dialog request
    uint8_t* body = nullptr; // new[]; after completion the bytes and one zero byte
    int32_t bodyCapacity = 0;
    // The body length: bytes received while in progress; after an HTTP
    // completion the bytes plus the added zero byte.
    int32_t sizeDownloaded = 0;
    int32_t contentLength = -1;
    // The client reported a failure; the body holds its error text.
    bool failed = false;
    // A completion stored a response body (the block then ends with the zero byte).
    bool hasResponse = false;
};

// A new job in state 1 with the next id, a fresh header map and, for a
// capacity above 0, a body block of that many 0xFF bytes; at the head of the
// list unless append is set (and the list is not empty). Takes "HttpMutex",
// then "DsMutex".
HTTP_REQ_CONTEXT* Http_CreateJob(const char* url, int32_t bodyCapacity, HttpPostFunc post, HttpCleanupFunc cleanup,
                                 void* data, bool append);
// Response header text ("Name: value" lines cut at CR/LF runs) into the job's
// header map; a repeated name keeps its first value, lines without ": " add
// nothing.
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* job, char* headerText);
// The job with the id, null when none (under "HttpMutex").
HTTP_REQ_CONTEXT* Http_FindJob(int32_t id);

// ---- HTTP requests through the platform's client ----------------------------------------
// Each makes a job (body capacity 131072, at the head) and hands the request
// to the client under the job's id; answers the job.
HTTP_REQ_CONTEXT* LoadSave_HttpGet(const char* url, int32_t unused, HttpPostFunc completion, HttpCleanupFunc cleanup,
                                   void* data);
HTTP_REQ_CONTEXT* LoadSave_HttpPost(const char* url, const char* postText, HttpPostFunc completion,
                                    HttpCleanupFunc cleanup, void* data);
// bodyLength < 0: the body runs to its first zero byte; a null body sends none.
HTTP_REQ_CONTEXT* LoadSave_HttpRequest(const char* url, const char* method, const char* headerText,
                                       const uint8_t* body, HttpPostFunc completion, HttpCleanupFunc cleanup,
                                       void* data, int32_t bodyLength);
// The client's reports, main thread, no lock. Unknown ids change nothing.
// Progress: the first job of the id goes to state 3, its body length grows by
// received and its content length is set.
void LoadSave_HttpRequestProgress(int32_t id, int32_t contentLength, int32_t received);
// Every job of the id: state 7, status, headers, final URL; a given body is
// stored with a zero byte after it and counted with it (length + 1).
void LoadSave_HttpRequestCompleted(const uint8_t* body, int32_t httpStatus, const char* headerText, int32_t id,
                                   int32_t length, const char* finalUrl);
// Marks the jobs of the id as failed before their completion (the body is then
// the client's error text).
void LoadSave_HttpRequestFailed(int32_t id);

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
