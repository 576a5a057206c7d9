// The headless shell: no window, no sound card, no input device. Frames are
// drawn into an off-screen framebuffer of the display's size.
#include "headless/Shell_Headless.h"

#include <GLES2/gl2.h>

#include <ctime>
#include <memory>

#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/DebugConsole.h"

namespace {

struct SHeadlessState {
    SShellConfig config;
    CHeadlessContext context;
};
std::unique_ptr<SHeadlessState> s_state;

bool Open(const SShellConfig& config) {
    auto state = std::make_unique<SHeadlessState>();
    state->config = config;
    if (!state->context.Open(config.displayWidth, config.displayHeight)) return false;
    // The recorded input is played by the input module; the shell only keeps where it is.
    if (!config.inputRecording.empty())
        g_pSilentConsole->Output("Headless shell: input from %s\n", config.inputRecording.c_str());
    s_state = std::move(state);
    return true;
}

void Close() { s_state.reset(); }

void DisplaySize(int* width, int* height) {
    *width = s_state ? s_state->config.displayWidth : 0;
    *height = s_state ? s_state->config.displayHeight : 0;
}

// Every refresh: the context current and its framebuffer the runner's base target.
bool MakeCurrent() {
    if (!s_state || !s_state->context.MakeCurrent()) return false;
    TexturesM_SetBaseFramebuffer(s_state->context.Framebuffer(), s_state->context.Width(), s_state->context.Height());
    return true;
}

void Present() {
    // An off-screen framebuffer has nothing to swap: the frame is complete once the GPU has it.
    if (s_state) glFlush();
}

bool PollInput(SShellInputEvent*) { return false; }
bool QuitRequested() { return false; }
const char* BundleDirectory() { return s_state ? s_state->config.bundleDirectory.c_str() : ""; }
const char* SaveDirectory() { return s_state ? s_state->config.saveDirectory.c_str() : ""; }

void ShowMessage(const char* text) { g_pDebugConsole->Output("Vornic: %s\n", text ? text : ""); }

int64_t Microseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

const SShell kHeadless = {
    "headless", Open, Close, DisplaySize, MakeCurrent, Present, PollInput, QuitRequested,
    BundleDirectory, SaveDirectory, ShowMessage, Microseconds, EALCOutput::Pump, 44100,
};

}  // namespace

const SShell& Shell_Headless() { return kHeadless; }
