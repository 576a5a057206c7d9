// The dialog request queue and the events its answers post.
#include "IO/InputQuery.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// Oldest first: the front is the one shown (or to be shown).
std::vector<SInputQueryRequest> s_queue;
// Id of the request handed to the responder; -1 while none is shown.
int32_t s_currentId = -1;
InputQueryResponder s_responder = nullptr;
InputQuerySyncQuestion s_questionResponder = nullptr;

// Shows only when nothing is current, so requests are shown one at a time in the order they were
// added.
void ShowNext() {
    if (s_queue.empty() || s_currentId != -1) return;
    s_currentId = s_queue.front().id;
    if (s_responder) {
        const SInputQueryRequest request = s_queue.front();  // the responder may answer and the queue change
        s_responder(request);
    }
}

// strtod reads the leading number: "12abc" gives 12, and text with no number gives 0.
double NumberOf(const char* text) {
    char* end = nullptr;
    const double v = strtod(text, &end);
    return end != text ? v : 0.0;
}

void Forget(int32_t id) {
    for (auto it = s_queue.begin(); it != s_queue.end(); ++it)
        if (it->id == id) {
            s_queue.erase(it);
            break;
        }
}

// The job callback. The request kind travels in the data pointer, and the answer text is in the
// job body. After the map is posted, the request leaves the queue and the next one is shown.
int32_t Completed(HTTP_REQ_CONTEXT* job, void* data, int32_t* mapOut) {
    const auto kind = EInputQueryKind(reinterpret_cast<intptr_t>(data));
    const char* none = nullptr;
    const char* body = job->hasResponse && job->body ? reinterpret_cast<const char*>(job->body) : "";
    const double id = job->id, status = job->httpStatus;
    switch (kind) {
        case INPUTQUERY_STRING:
        case INPUTQUERY_QUESTION:
            *mapOut = DsMap_CreateFromPairs(4, "id", id, none, "result", 0.0, body, "value", NumberOf(body), none,
                                            "status", status, none);
            break;
        case INPUTQUERY_MESSAGE:
            *mapOut = DsMap_CreateFromPairs(2, "id", id, none, "status", status, none);
            break;
        case INPUTQUERY_LOGIN: {
            // The body is the name, a zero byte (where the separator was) and the password.
            const int32_t n = job->httpStatus > 0 ? job->httpStatus - 1 : 0;
            const std::string name(body, strnlen(body, size_t(n)));
            const char* password = n > 0 ? body + n + 1 : "";
            *mapOut = DsMap_CreateFromPairs(4, "id", id, none, "username", 0.0, name.c_str(), "password", 0.0,
                                            password, "status", status, none);
            break;
        }
    }
    Forget(job->id);
    if (s_currentId == job->id) s_currentId = -1;
    ShowNext();
    return ASYNC_DIALOG;
}

int32_t Add(EInputQueryKind kind, const char* caption, const char* text, const char* defaultText) {
    // The kind is stored as the callback data, and Completed casts it back.
    HTTP_REQ_CONTEXT* job =
        Http_CreateJob(nullptr, 0, Completed, nullptr, reinterpret_cast<void*>(intptr_t(kind)), false);
    job->flags = 1;
    const bool wasEmpty = s_queue.empty();
    s_queue.push_back(SInputQueryRequest{job->id, kind, caption ? caption : "", text ? MessageText_Hook(text) : "",
                                         defaultText ? defaultText : ""});
    // A request behind another waits; Completed shows it once the one before has been answered.
    if (wasEmpty) ShowNext();
    return job->id;
}

// Replaces any earlier body with a zero-terminated copy of the text.
void StoreBody(HTTP_REQ_CONTEXT* job, const char* text, int32_t length) {
    delete[] job->body;
    job->body = new uint8_t[size_t(length) + 1];
    memcpy(job->body, text, size_t(length));
    job->body[length] = 0;
    job->bodyCapacity = length + 1;
    job->hasResponse = true;
}

}  // namespace

int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText) {
    return Add(INPUTQUERY_STRING, caption, prompt, defaultText);
}
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text) {
    return Add(INPUTQUERY_QUESTION, caption, text, nullptr);
}
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text) {
    return Add(INPUTQUERY_MESSAGE, caption, text, nullptr);
}
int32_t InputQuery_GetLoginAsync(const char* userName, const char* password) {
    return Add(INPUTQUERY_LOGIN, nullptr, userName, password);
}

const SInputQueryRequest* InputQuery_Current() {
    for (const SInputQueryRequest& request : s_queue)
        if (request.id == s_currentId) return &request;
    return nullptr;
}

void InputQuery_Complete(int32_t id, int32_t status, const char* text) {
    // The job table is reached under the HTTP mutex. Marking the job complete is all this side
    // does; the event map is built in Completed, the callback the job was created with.
    HttpMutex_Lock();
    if (HTTP_REQ_CONTEXT* job = Http_FindJob(id)) {
        const char* t = text ? text : "";
        const int32_t length = int32_t(strlen(t));
        StoreBody(job, t, length);
        job->sizeDownloaded = length + 1;
        job->httpStatus = status;
        job->state = HTTP_STATE_COMPLETE;
    }
    HttpMutex_Unlock();
}

// n is the length of the name in text. When it lies inside the text, the separator at n becomes a
// zero byte and the status becomes n + 1; a cancel passes 0, which keeps the status 0.
void InputQuery_CompleteLogin(int32_t id, int32_t n, const char* text) {
    HttpMutex_Lock();
    if (HTTP_REQ_CONTEXT* job = Http_FindJob(id)) {
        const char* t = text ? text : "";
        const int32_t length = int32_t(strlen(t));
        StoreBody(job, t, length);
        job->sizeDownloaded = n;
        job->httpStatus = n;
        if (n != 0 && n < length) {
            job->body[n] = 0;  // the separator
            job->httpStatus = n + 1;
        }
        job->state = HTTP_STATE_COMPLETE;
    }
    HttpMutex_Unlock();
}

// The request stays queued until Completed forgets it. Clearing the current id here ends its
// display at once, so a second answer finds no current request and does nothing.
void InputQuery_Answer(const char* result, const char* userName, const char* password, int32_t status) {
    const SInputQueryRequest* current = InputQuery_Current();
    if (!current) return;
    const int32_t id = current->id;
    switch (current->kind) {
        case INPUTQUERY_STRING:
            InputQuery_Complete(id, 1, result);
            break;
        case INPUTQUERY_QUESTION:
            // The status is also the body: any nonzero status becomes "1".
            InputQuery_Complete(id, status, status ? "1" : "0");
            break;
        case INPUTQUERY_MESSAGE:
            InputQuery_Complete(id, 0, "OK");
            break;
        case INPUTQUERY_LOGIN: {
            const std::string name = userName ? userName : "";
            const std::string text = name + "#" + (password ? password : "");
            InputQuery_CompleteLogin(id, int32_t(name.size()), text.c_str());
            break;
        }
    }
    s_currentId = -1;
}

void InputQuery_CancelLogin() {
    const SInputQueryRequest* current = InputQuery_Current();
    if (!current) return;
    InputQuery_CompleteLogin(current->id, 0, "");
    s_currentId = -1;
}

void InputQuery_SetResponder(InputQueryResponder responder) {
    s_responder = responder;
    // A responder set after requests were queued is handed the front one at once.
    if (s_currentId == -1) ShowNext();
}

void InputQuery_Clear() {
    s_queue.clear();
    s_currentId = -1;
}

void InputQuery_SetQuestionResponder(InputQuerySyncQuestion responder) { s_questionResponder = responder; }

// Synchronous, unlike the queued dialogs: 1 or 0 straight from the responder, and 0 when no
// responder is set.
int32_t InputQuery_ShowQuestion(const char* caption, const char* question) {
    return s_questionResponder ? (s_questionResponder(caption ? caption : "", question ? question : "") ? 1 : 0) : 0;
}
