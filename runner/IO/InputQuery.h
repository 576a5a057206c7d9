// The shell's dialog queue: text input, question, message and login requests.
// Each request is a job of the asynchronous job list (its id is the job's);
// requests wait newest first and the oldest is the one on screen. An answer
// completes the job; the next asynchronous pass posts the dialog event (Other
// 63), drops the request and shows the next, so a new dialog appears a frame
// after an answer. The shell (or a test) installs the responder that presents
// a request; it may answer at once.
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
int32_t InputQuery_GetLoginAsync(const char* userName, const char* password);

// The request on screen, null when none is.
const SInputQueryRequest* InputQuery_Current();
// Answers the request on screen (nothing when none is). result: the text, or
// "1" / "0" for a question; a login takes userName and password (status is
// then ignored: confirmed with a non-empty name gives its byte length + 1, a
// cancel or an empty name 0); a message answers status 0.
void InputQuery_Answer(const char* result, const char* userName, const char* password, int32_t status);
// A login cancelled.
void InputQuery_CancelLogin();
// Completes the dialog job of the id (under "HttpMutex"): status, the text as
// its body. Ids no longer in the job list are dropped.
void InputQuery_Complete(int32_t id, int32_t status, const char* text);
// Login: text "name#password" with n the name's byte length.
void InputQuery_CompleteLogin(int32_t id, int32_t n, const char* text);
using InputQueryResponder = void (*)(const SInputQueryRequest& request);
void InputQuery_SetResponder(InputQueryResponder responder);
// Drops every request unanswered (game end).
void InputQuery_Clear();

// Synchronous dialogs (the runner's messages, action_if_question): the shell's
// responder answers them while refreshes go on. They never touch the
// asynchronous queue. Without a responder a question answers 0.
using InputQuerySyncQuestion = int32_t (*)(const char* caption, const char* question);
void InputQuery_SetQuestionResponder(InputQuerySyncQuestion responder);
int32_t InputQuery_ShowQuestion(const char* caption, const char* question);
