// The dialog request queue and the events its answers post.
#include "IO/InputQuery.h"

#include <cstdlib>
#include <deque>

#include "IO/iPad/LoadSave_Async.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"

namespace {

std::deque<SInputQueryRequest> s_queue;
int32_t s_nextId = 0;
InputQueryResponder s_responder = nullptr;
bool s_presenting = false;

// Shows the front request; answers given meanwhile show the next in turn.
void Present() {
    if (s_presenting) return;
    s_presenting = true;
    while (!s_queue.empty() && s_responder) {
        const int32_t shown = s_queue.front().id;
        s_responder(s_queue.front());
        if (s_queue.empty() || s_queue.front().id == shown) break;  // not answered yet
    }
    s_presenting = false;
}

int32_t Add(EInputQueryKind kind, const char* caption, const char* text, const char* defaultText) {
    const int32_t id = s_nextId++;
    s_queue.push_back(SInputQueryRequest{id, kind, caption ? caption : "", text ? text : "", defaultText ? defaultText : ""});
    if (s_queue.size() == 1) Present();
    return id;
}

double NumberOf(const char* text) {
    char* end = nullptr;
    const double v = strtod(text, &end);
    return end != text ? v : 0.0;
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
int32_t InputQuery_LoginAsync(const char* userName, const char* password) {
    return Add(INPUTQUERY_LOGIN, nullptr, userName, password);
}

const SInputQueryRequest* InputQuery_Current() { return s_queue.empty() ? nullptr : &s_queue.front(); }

void InputQuery_Answer(const char* result, const char* userName, const char* password, int32_t status) {
    if (s_queue.empty()) return;
    const SInputQueryRequest request = s_queue.front();
    s_queue.pop_front();
    const char* none = nullptr;
    const char* answer = result ? result : "";
    int32_t map = -1;
    switch (request.kind) {
        case INPUTQUERY_STRING:
        case INPUTQUERY_QUESTION:
            map = DsMap_CreateFromPairs(4, "id", double(request.id), none, "result", 0.0, answer, "value",
                                        NumberOf(answer), none, "status", double(status), none);
            break;
        case INPUTQUERY_MESSAGE:
            map = DsMap_CreateFromPairs(2, "id", double(request.id), none, "status", double(status), none);
            break;
        case INPUTQUERY_LOGIN:
            map = DsMap_CreateFromPairs(4, "id", double(request.id), none, "username", 0.0,
                                        userName ? userName : "", "password", 0.0, password ? password : "",
                                        "status", double(status), none);
            break;
    }
    LoadSave_PostAsyncEvent(map, ASYNC_DIALOG);
    Present();
}

void InputQuery_SetResponder(InputQueryResponder responder) {
    s_responder = responder;
    Present();
}

void InputQuery_Clear() { s_queue.clear(); }
