// The shell's dialog queue: text input, question, message and login requests,
// shown one at a time, oldest first. An answer posts the asynchronous dialog
// event (Other 63) with the request's id. The shell (or a test) installs the
// responder that presents a request; it may answer at once.
#pragma once
#include <cstdint>
#include <string>

enum EInputQueryKind { INPUTQUERY_STRING, INPUTQUERY_QUESTION, INPUTQUERY_MESSAGE, INPUTQUERY_LOGIN };

struct SInputQueryRequest {
    int32_t id;
    EInputQueryKind kind;
    std::string caption, text, defaultText;  // login: text is the user name, defaultText the password
};

int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text);
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text);
int32_t InputQuery_LoginAsync(const char* userName, const char* password);

// The request shown now, null when the queue is empty.
const SInputQueryRequest* InputQuery_Current();
// Answers the request shown and shows the next. result: the text, or "1" / "0"
// for a question; user and password only for a login.
void InputQuery_Answer(const char* result, const char* userName, const char* password, int32_t status);
using InputQueryResponder = void (*)(const SInputQueryRequest& request);
void InputQuery_SetResponder(InputQueryResponder responder);
// Drops every request unanswered (game end).
void InputQuery_Clear();
