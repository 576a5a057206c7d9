#include "desktop/Shell_DesktopPlatform.h"

#include <set>
#include <string>

#include "Platform/DebugConsole.h"
#include "Platform/Platform_IOS.h"
#include "Shell_Platform.h"
#include "Sound/VOZadaDO/ALc.h"

namespace {

SDL_Window* s_window = nullptr;
// The output devices known so far: SDL announces every device present when
// its audio starts, and those are not new.
std::set<std::string> s_outputs;
bool s_outputsKnown = false;
std::string s_route;  // the output in use, as the route change describes it

std::set<std::string> Outputs() {
    ALC_FinishAudioEnding();
    std::set<std::string> names;
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.insert(name);
    return names;
}

void LearnOutputs() {
    if (s_outputsKnown) return;
    s_outputs = Outputs();
    s_outputsKnown = true;
    s_route = s_outputs.empty() ? "" : *s_outputs.begin();
}

// A device came: a route change, and when the sound had lost its device, the
// end of that interruption on the device that came.
void OutputAdded(int index) {
    const bool first = !s_outputsKnown;
    LearnOutputs();
    ALC_FinishAudioEnding();
    const char* name = SDL_GetAudioDeviceName(index, 0);
    const std::string added = name ? name : "";
    if (first || s_outputs.count(added)) return;  // one of those present at the start
    s_outputs.insert(added);
    Shell_AudioRouteChange(1, s_route);
    if (!Shell_AudioInterrupted()) return;
    s_route = added;
    ALC_RestartCurrent();
    Shell_AudioInterruption(0);
}

// The device the sound went to left: a route change and an interruption.
void OutputRemoved() {
    LearnOutputs();
    const std::string previous = s_route;
    s_outputs = Outputs();
    Shell_AudioRouteChange(2, previous);
    Shell_AudioInterruption(1);
}

bool ArcadeKey(const SDL_Event& e, SShellInputEvent* out) {
    const SDL_Keycode key = e.key.keysym.sym;
    if (key < SDLK_a || key > SDLK_z) return false;
    int32_t code = 0;
    bool down = false;
    if (!Shell_ArcadeLetter(char(key), &code, &down)) return false;
    // Each letter is a whole press or release; its own key-up says nothing.
    if (e.type == SDL_KEYUP || e.key.repeat) return true;
    *out = SShellInputEvent{};
    out->kind = SShellInputEvent::ArcadeButton;
    out->id = code;
    out->x = down ? 1.0f : 0.0f;
    return true;
}

void PresentRatingAlert(const SRatingAlert& alert) {
    // A button without a text could not be pressed knowingly.
    const std::string no = alert.cancelButton.empty() ? "Cancel" : alert.cancelButton;
    const std::string yes = alert.otherButton.empty() ? "OK" : alert.otherButton;
    const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
                                                {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()}};
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, s_window, "", alert.message.c_str(), 2, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) pressed = -1;
    IOS_RatingAlertAnswered(pressed);
}

}  // namespace

EDesktopEvent DesktopPlatform_Event(const SDL_Event& e, bool arcadeController, SShellInputEvent* out) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!arcadeController) return EDesktopEvent::NotMine;
            if (!ArcadeKey(e, out)) return EDesktopEvent::NotMine;
            return out->kind == SShellInputEvent::ArcadeButton && e.type == SDL_KEYDOWN && !e.key.repeat ? EDesktopEvent::Produced
                                                                                                         : EDesktopEvent::Consumed;
        case SDL_AUDIODEVICEADDED:
            if (e.adevice.iscapture) return EDesktopEvent::Consumed;
            OutputAdded(int(e.adevice.which));
            return EDesktopEvent::Consumed;
        case SDL_AUDIODEVICEREMOVED:
            // Sent only for an opened device: the output the sound goes to.
            if (e.adevice.iscapture) return EDesktopEvent::Consumed;
            OutputRemoved();
            return EDesktopEvent::Consumed;
        case SDL_DROPFILE:
        case SDL_DROPTEXT: {
            if (!e.drop.file) return EDesktopEvent::Consumed;
            *out = SShellInputEvent{};
            out->kind = SShellInputEvent::OpenURL;
            // A dropped file is opened by its URL; dropped text is the URL itself.
            out->text = e.type == SDL_DROPFILE ? std::string("file://") + e.drop.file : std::string(e.drop.file);
            SDL_free(e.drop.file);
            return EDesktopEvent::Produced;
        }
        default:
            return EDesktopEvent::NotMine;
    }
}

void DesktopPlatform_Open(SDL_Window* window) {
    s_window = window;
    s_outputs.clear();
    s_outputsKnown = false;
    s_route.clear();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    IOS_SetRatingAlertPresenter(PresentRatingAlert);
}

void DesktopPlatform_Close() {
    IOS_SetRatingAlertPresenter(nullptr);
    s_window = nullptr;
}
