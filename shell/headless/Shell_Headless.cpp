// The headless shell: no window, no sound card, no input device. Frames are
// drawn into an off-screen framebuffer of the display's size.
#include "headless/Shell_Headless.h"


#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <string>

#include "Graphics/Graphics_HeadlessGL.h"
#include "IO/InputQuery.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_Keyboard.h"

namespace {

struct SHeadlessState {
    SShellConfig config;
    CHeadlessContext context;  // holds the screen: RGBA8 colour, packed depth-stencil
};
std::unique_ptr<SHeadlessState> s_state;
std::deque<SShellInputEvent> s_events;
std::vector<std::string> s_alerts;
std::deque<SHeadlessDialogAnswer> s_dialogScript;
int32_t s_questionAnswer = 0;
int64_t s_refreshes = 0;
std::vector<SRatingAlert> s_ratingAlerts;
bool s_ratingOpen = false;
std::deque<int32_t> s_ratingAnswers;

void PresentRatingAlert(const SRatingAlert& alert) {
    s_ratingAlerts.push_back(alert);
    s_ratingOpen = true;
}

void AnswerScriptedRating() {
    if (!s_ratingOpen || s_ratingAnswers.empty()) return;
    const int32_t button = s_ratingAnswers.front();
    s_ratingAnswers.pop_front();
    s_ratingOpen = false;
    IOS_RatingAlertAnswered(button);
}

// Once per refresh (every refresh presents once).
void AnswerScriptedDialog() {
    ++s_refreshes;
    AnswerScriptedRating();
    if (s_dialogScript.empty() || s_dialogScript.front().refresh > s_refreshes || !InputQuery_Current()) return;
    const SHeadlessDialogAnswer a = s_dialogScript.front();
    s_dialogScript.pop_front();
    InputQuery_Answer(a.result.c_str(), a.user.c_str(), a.password.c_str(), a.status);
}

int32_t AnswerQuestion(const char*, const char*) { return s_questionAnswer; }

// The handhelds this shell stands in for show the system keyboard at the
// bottom of the display and report its height; a desktop shows none.
void PlaceKeyboard(bool shown) {
    if (!s_state) return;
    const double w = s_state->config.displayWidth, h = s_state->config.displayHeight;
    const EShellDevice device = s_state->config.device;
    const SKeyboardRect hidden{0.0, h, w, 0.0};
    const bool handheld = device != EShellDevice::Desktop;
    Keyboard_SetGeometry(shown && handheld ? Keyboard_HandheldFrame(device == EShellDevice::Tablet, w, h) : hidden,
                         SKeyboardRect{0.0, 0.0, w, h}, 1.0);
}
const SKeyboardHost kKeyboardHost = {
    [](int32_t, int32_t, int32_t) { PlaceKeyboard(true); },
    [] { PlaceKeyboard(false); },
};

bool Open(const SShellConfig& config) {
    auto state = std::make_unique<SHeadlessState>();
    state->config = config;
    // The context chooses the rasteriser's threads for the display's size.
    if (!state->context.Open(config.displayWidth, config.displayHeight)) return false;
    // The recorded input is played by the input module; the shell only keeps where it is.
    if (!config.inputRecording.empty())
        g_pSilentConsole->Output("Headless shell: input from %s\n", config.inputRecording.c_str());
    s_alerts.clear();
    s_refreshes = 0;
    InputQuery_SetQuestionResponder(AnswerQuestion);
    s_ratingAlerts.clear();
    s_ratingOpen = false;
    IOS_SetRatingAlertPresenter(PresentRatingAlert);
    s_state = std::move(state);
    Keyboard_SetHost(&kKeyboardHost);
    return true;
}

void Close() {
    Keyboard_SetHost(nullptr);
    s_state.reset();
    s_events.clear();
    s_dialogScript.clear();
    InputQuery_SetQuestionResponder(nullptr);
    IOS_SetRatingAlertPresenter(nullptr);
    s_ratingOpen = false;
    s_ratingAnswers.clear();
}

void DisplaySize(int* width, int* height) {
    *width = s_state ? s_state->config.displayWidth : 0;
    *height = s_state ? s_state->config.displayHeight : 0;
}

bool MakeCurrent() { return s_state && s_state->context.MakeCurrent(); }
uint32_t ScreenFramebuffer() { return s_state ? s_state->context.Framebuffer() : 0; }

void Present() {
    // Nothing to swap and nobody looking: whoever reads the frame back
    // (glReadPixels) waits for it, so a flush per frame would only cost time.
    AnswerScriptedDialog();
}

bool PollInput(SShellInputEvent* event) {
    if (s_events.empty()) return false;
    *event = s_events.front();
    s_events.pop_front();
    return true;
}

bool QuitRequested() { return false; }
const char* BundleDirectory() { return s_state ? s_state->config.bundleDirectory.c_str() : ""; }
const char* SaveDirectory() { return s_state ? s_state->config.saveDirectory.c_str() : ""; }

void ShowMessage(const char* text) {
    // No player to dismiss it: the alert is logged and kept, and the game goes on.
    s_alerts.emplace_back(text ? text : "");
    g_pDebugConsole->Output("Vornic: %s\n", text ? text : "");
}

int64_t Microseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool NoDisplayLink() { return false; }
float UnitScale() { return 1.0f; }

const SShell kHeadless = {
    "headless", Open, Close, DisplaySize, MakeCurrent, ScreenFramebuffer, Present, PollInput, QuitRequested,
    BundleDirectory, SaveDirectory, ShowMessage, Microseconds, EALCOutput::Pump, 44100, UnitScale, NoDisplayLink,
    true, nullptr,
};

}  // namespace

const SShell& Shell_Headless() { return kHeadless; }
void Shell_Headless_Push(const SShellInputEvent& event) { s_events.push_back(event); }
const std::vector<std::string>& Shell_Headless_Alerts() { return s_alerts; }
void Shell_Headless_ScriptDialog(const SHeadlessDialogAnswer& answer) { s_dialogScript.push_back(answer); }
void Shell_Headless_ScriptQuestion(int32_t answer) { s_questionAnswer = answer; }
const std::vector<SRatingAlert>& Shell_Headless_RatingAlerts() { return s_ratingAlerts; }
void Shell_Headless_ScriptRatingAnswer(int32_t button) { s_ratingAnswers.push_back(button); }
