// The headless back end: an off-screen GL ES 2 context (EGL surfaceless on
// Mesa) drawing into a framebuffer of RGBA8 colour and packed depth-stencil,
// the audio pump (frames mixed on the frame clock, heard by nobody), the
// virtual clock, and input from its event queue, which tests and recordings fill.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Platform_IOS.h"
#include "Shell.h"

const SShell& Shell_Headless();
// Queues an event for the next refresh's poll.
void Shell_Headless_Push(const SShellInputEvent& event);
// Every alert text shown since the shell opened.
const std::vector<std::string>& Shell_Headless_Alerts();

// Scripted dialog answers: at the first refresh at or after `refresh` that has
// an asynchronous dialog on screen, that dialog is answered as given (the
// oldest script entry first). A login takes user and password.
struct SHeadlessDialogAnswer {
    int64_t refresh;
    std::string result, user, password;
    int32_t status;
};
void Shell_Headless_ScriptDialog(const SHeadlessDialogAnswer& answer);
// Scripted answer of synchronous questions (0 no, 1 yes; 0 when unset).
void Shell_Headless_ScriptQuestion(int32_t answer);

// The rating alerts shown since the shell opened, and the scripted presses
// that answer them: at the first refresh after an alert is shown, the oldest
// scripted press answers it (0 the cancel button, 1 the other, -1 closed
// without a button); with none scripted the alert stays open.
const std::vector<SRatingAlert>& Shell_Headless_RatingAlerts();
void Shell_Headless_ScriptRatingAnswer(int32_t button);
