#include "desktop/Shell_Desktop.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Graphics/Graphics_HeadlessGL.h"
#include "IO/InputQuery.h"
#include "desktop/Shell_DesktopPlatform.h"
#include "Shell_Letterbox.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_Keyboard.h"
#include "Platform/Platform_Window.h"
#include "Sound/VOZadaDO/ALc.h"

namespace {

// glBlitFramebuffer, where the context has it (OpenGL ES 3 and later).
using BlitFramebufferProc = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
constexpr GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9, kDepth24Stencil8 = 0x88F0;

struct SDesktopState {
    SShellConfig config;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Sensor* accelerometer = nullptr;
    float scale = 1.0f;
    bool vsync = false;
    bool quit = false;
    // The game draws into a picture of the size it asked for (the back
    // buffer), which is then shown letterboxed in whatever the window has
    // become: a resized or full-screen window changes neither the game's
    // display nor its layout. Without blits the window's own framebuffer is
    // the screen, as large as the window.
    BlitFramebufferProc blit = nullptr;
    int backW = 0, backH = 0;  // the picture, in pixels
    bool backChanged = false;  // the runner has yet to hear of a new picture size
    // While the window is exactly the picture's size the game draws straight
    // into the window's own framebuffer: the copy would change no pixel, and
    // the software rasteriser builds the copy's shader at the first present,
    // a tenth of a second of the start. The first time the sizes differ the
    // picture gets its framebuffer, for good.
    bool direct = true;
    GLuint framebuffer = 0, colour = 0, depthStencil = 0;
    int builtW = 0, builtH = 0;  // the size the framebuffer was made at
    bool choseThreads = false;   // LP_NUM_THREADS is this window's choice

    ~SDesktopState() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colour) glDeleteTextures(1, &colour);
        if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
        if (accelerometer) SDL_SensorClose(accelerometer);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // SDL's audio holds its events too: its end comes first.
        ALC_FinishAudioEnding();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR);
        if (choseThreads) unsetenv("LP_NUM_THREADS");
    }
};
// Made by Open and ended by Close, and never ended at the process's exit: when
// the X server goes away, the X library ends the process from inside a call,
// and ending the window then would wait for that server's answer forever.
std::unique_ptr<SDesktopState>& s_state = *new std::unique_ptr<SDesktopState>;
float s_contentScale = 1.0f;

bool Fail(const char* step) {
    g_pDebugConsole->Output("Desktop shell: %s failed: %s\n", step, SDL_GetError());
    s_state.reset();
    return false;
}

// The on-screen keyboard is SDL's text input: typing is on the computer's own
// keyboard, nothing covers the window, and the keyboard's height stays 0.
const SKeyboardHost kKeyboardHost = {
    [](int32_t, int32_t, int32_t) { SDL_StartTextInput(); },
    [] { SDL_StopTextInput(); },
};

int32_t AskQuestion(const char* caption, const char* question) {
    const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, s_state ? s_state->window : nullptr,
                                    caption ? caption : "", question ? question : "", 2, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) pressed = 0;
    return pressed == 1 ? 1 : 0;
}

std::string Prompt(const char* label, const std::string& fallback) {
    std::printf("%s [%s]: ", label, fallback.c_str());
    std::fflush(stdout);
    char line[1024];
    if (!std::fgets(line, sizeof line, stdin)) return fallback;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.empty() ? fallback : text;
}

// ---- the window as the game's window built-ins see it (the desktop device) ---------------

void WindowSetSize(int32_t width, int32_t height) {
    if (!s_state || width < 1 || height < 1) return;
    // The game's picture takes the size it asks for, full screen or not.
    if (s_state->blit && (width != s_state->backW || height != s_state->backH)) {
        s_state->backW = width;
        s_state->backH = height;
        s_state->backChanged = true;
    }
    if (SDL_GetWindowFlags(s_state->window) & SDL_WINDOW_FULLSCREEN) return;
    // Never larger than the screen's usable part: the window would open off it.
    SDL_Rect usable = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        if (width > usable.w) width = usable.w;
        if (height > usable.h) height = usable.h;
    }
    SDL_SetWindowSize(s_state->window, width, height);
}
void WindowSetPosition(int32_t x, int32_t y) {
    if (s_state) SDL_SetWindowPosition(s_state->window, x, y);
}
void WindowCentre() {
    if (s_state) SDL_SetWindowPosition(s_state->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}
void WindowSetFullscreen(bool on) {
    if (s_state) SDL_SetWindowFullscreen(s_state->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
bool WindowFullscreen() { return s_state && (SDL_GetWindowFlags(s_state->window) & SDL_WINDOW_FULLSCREEN) != 0; }
void MonitorSize(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode;
    const int display = s_state ? SDL_GetWindowDisplayIndex(s_state->window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
}
const SWindowHost kWindowHost = {WindowSetSize, WindowSetPosition, WindowCentre, WindowSetFullscreen, WindowFullscreen, MonitorSize};

// Messages and questions are SDL message boxes; text and login are asked on the console.
void AnswerDialog(const SInputQueryRequest& request) {
    switch (request.kind) {
        case INPUTQUERY_MESSAGE:
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, request.caption.c_str(), request.text.c_str(),
                                     s_state ? s_state->window : nullptr);
            InputQuery_Answer("OK", nullptr, nullptr, 0);
            break;
        case INPUTQUERY_QUESTION: {
            const int32_t yes = AskQuestion(request.caption.c_str(), request.text.c_str());
            InputQuery_Answer(yes ? "1" : "0", nullptr, nullptr, yes);
            break;
        }
        case INPUTQUERY_STRING:
            InputQuery_Answer(Prompt(request.text.c_str(), request.defaultText).c_str(), nullptr, nullptr, 1);
            break;
        case INPUTQUERY_LOGIN: {
            const std::string user = Prompt("User name", request.text);
            const std::string password = Prompt("Password", request.defaultText);
            InputQuery_Answer(nullptr, user.c_str(), password.c_str(), 1);
            break;
        }
    }
}

bool Open(const SShellConfig& config) {
    auto state = std::make_unique<SDesktopState>();
    state->config = config;
    s_state = std::move(state);
    SDesktopState& s = *s_state;
    // Where the window draws through Mesa's software rasteriser (a virtual X
    // server, a machine without a graphics driver), it draws on this thread:
    // with rasteriser threads of its own it could free a frame's fence that
    // one of them was still unlocking, as the off-screen context explains.
    // Other drivers ignore the setting; a count the user set stays.
    if (!getenv("LP_NUM_THREADS")) {
        setenv("LP_NUM_THREADS", "0", 0);
        s.choseThreads = true;
    }
    GL_KeepLargeBlocks();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail("SDL_Init");
    SDL_StopTextInput();  // until the game shows its keyboard
    Keyboard_SetHost(&kKeyboardHost);
    InputQuery_SetResponder(AnswerDialog);
    InputQuery_SetQuestionResponder(AskQuestion);
    SDL_InitSubSystem(SDL_INIT_SENSOR);  // tilt is optional
    SDL_Rect usable = {0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const bool desktop = config.device == EShellDevice::Desktop;
    int windowW = config.displayWidth, windowH = config.displayHeight;
    if (desktop) {
        // A computer's window in pixels, at the size the game asks for; never
        // larger than the screen.
        s.scale = 1.0f;
        if (known) windowW = std::min(windowW, usable.w), windowH = std::min(windowH, usable.h);
    } else {
        // A handheld's display in points: twice its points when they fit the
        // screen, else once, else halved.
        const auto fits = [&](float f) { return !known || (float(usable.w) >= f * windowW && float(usable.h) >= f * windowH); };
        s.scale = fits(2.0f) ? 2.0f : fits(1.0f) ? 1.0f : 0.5f;
        windowW = int(float(windowW) * s.scale);
        windowH = int(float(windowH) * s.scale);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    s.window = SDL_CreateWindow("Vornic", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW, windowH,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!s.window) return Fail("SDL_CreateWindow");
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) return Fail("SDL_GL_CreateContext");
    SDL_GL_MakeCurrent(s.window, s.context);
    // Vsync paces frames only where it is real: software renderers (and the
    // virtual X servers that use them) return from a swap at once.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = renderer && (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe"));
    s.vsync = SDL_GL_SetSwapInterval(1) == 0 && !software;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version && std::sscanf(version, "OpenGL ES %d", &major) == 1 && major >= 3)
        s.blit = reinterpret_cast<BlitFramebufferProc>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    SDL_GL_GetDrawableSize(s.window, &s.backW, &s.backH);
    g_pSilentConsole->Output("Desktop shell: %s, vsync %s\n", renderer ? renderer : "?", s.vsync ? "on" : "off");
    if (SDL_NumSensors() > 0)
        for (int i = 0; i < SDL_NumSensors() && !s.accelerometer; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) s.accelerometer = SDL_SensorOpen(i);
    s_contentScale = s.scale;
    DesktopPlatform_Open(s.window);
    // The computer's window answers the game's window built-ins; a handheld's
    // display is the whole window.
    if (desktop) Window_SetHost(&kWindowHost);
    return true;
}

void Close() {
    DesktopPlatform_Close();
    Window_SetHost(nullptr);
    Keyboard_SetHost(nullptr);
    InputQuery_SetResponder(nullptr);
    InputQuery_SetQuestionResponder(nullptr);
    s_state.reset();
}

void DisplaySize(int* width, int* height) {
    *width = *height = 0;
    if (!s_state) return;
    if (s_state->blit) *width = s_state->backW, *height = s_state->backH;
    else SDL_GL_GetDrawableSize(s_state->window, width, height);
}

bool MakeCurrent() { return s_state && SDL_GL_MakeCurrent(s_state->window, s_state->context) == 0; }

// The picture's framebuffer, made again when its size changed; the window's
// own while the window is the picture's size. A framebuffer the driver will
// not complete falls back to the window's own.
uint32_t ScreenFramebuffer() {
    if (!s_state || !s_state->blit) return 0;
    SDesktopState& s = *s_state;
    if (s.direct) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        if (dw == s.backW && dh == s.backH) return 0;
        s.direct = false;
    }
    if (s.framebuffer && s.builtW == s.backW && s.builtH == s.backH) return s.framebuffer;
    GLint texture = 0, renderbuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (!s.framebuffer) {
        glGenFramebuffers(1, &s.framebuffer);
        glGenTextures(1, &s.colour);
        glGenRenderbuffers(1, &s.depthStencil);
    }
    glBindTexture(GL_TEXTURE_2D, s.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s.backW, s.backH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, s.backW, s.backH);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    s.builtW = s.backW, s.builtH = s.backH;
    if (!complete) {
        g_pDebugConsole->Output("Desktop shell: the picture's framebuffer is incomplete; drawing to the window\n");
        s.blit = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    return s.framebuffer;
}

// The picture letterboxed into the window: bars cleared black, the picture
// copied pixel for pixel to its place; the game's own state is left as found.
// A picture drawn straight into the window (no framebuffer is made while it
// is) is shown as it is.
void Present() {
    if (!s_state) return;
    SDesktopState& s = *s_state;
    if (s.blit && s.framebuffer) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        const SLetterbox box = Shell_Letterbox(s.builtW, s.builtH, dw, dh);
        GLint bound = 0;
        GLfloat clear[4] = {};
        GLboolean mask[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glBindFramebuffer(kDrawFramebuffer, 0);
        glBindFramebuffer(kReadFramebuffer, s.framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // GL counts rows from the bottom.
        const int bottom = dh - box.y - box.height;
        s.blit(0, 0, s.builtW, s.builtH, box.x, bottom, box.x + box.width, bottom + box.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    SDL_GL_SwapWindow(s.window);
}

// A window point (pixels of the window, y down) in the picture's points.
void WindowToPoints(const SDesktopState& s, float wx, float wy, float* x, float* y) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    // Window points to drawable pixels (they differ on high-density screens).
    const float px = w > 0 ? wx * float(dw) / float(w) : 0.0f, py = h > 0 ? wy * float(dh) / float(h) : 0.0f;
    if (s.blit) {
        Shell_LetterboxToPicture(Shell_Letterbox(s.backW, s.backH, dw, dh), s.backW, s.backH, px, py, x, y);
    } else {
        *x = px, *y = py;
    }
    *x /= s.scale;
    *y /= s.scale;
}

// The runner's key codes: letters as capitals, digits, and the usual control keys.
int64_t KeyCode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_SPACE) return key;
    switch (key) {
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_LALT: case SDLK_RALT: return 18;
        default: return -1;
    }
}

bool PollInput(SShellInputEvent* out) {
    if (!s_state) return false;
    SDesktopState& s = *s_state;
    SDL_Event e;
    if (s.backChanged) {
        // The game asked for a new picture size: the runner lays out again.
        s.backChanged = false;
        *out = SShellInputEvent{};
        out->kind = SShellInputEvent::Resized;
        out->id = 1;
        out->x = float(s.backW);
        out->y = float(s.backH);
        return true;
    }
    while (SDL_PollEvent(&e)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        *out = SShellInputEvent{};
        const EDesktopEvent platform = DesktopPlatform_Event(e, s.config.arcadeController, out);
        if (platform == EDesktopEvent::Produced) return true;
        if (platform == EDesktopEvent::Consumed) continue;
        switch (e.type) {
            case SDL_QUIT: s.quit = true; continue;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: {
                // Touches also come as mouse events from SDL; those are taken as fingers.
                if (e.button.which == SDL_TOUCH_MOUSEID) continue;
                if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) continue;
                const int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
                const int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
                out->kind = e.type == SDL_MOUSEBUTTONDOWN ? SShellInputEvent::MouseDown
                            : e.type == SDL_MOUSEBUTTONUP ? SShellInputEvent::MouseUp
                                                          : SShellInputEvent::MouseMove;
                WindowToPoints(s, float(x), float(y), &out->x, &out->y);
                return true;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                out->kind = e.type == SDL_FINGERDOWN ? SShellInputEvent::TouchDown
                            : e.type == SDL_FINGERUP ? SShellInputEvent::TouchUp
                                                     : SShellInputEvent::TouchMove;
                out->id = int64_t(e.tfinger.fingerId);
                WindowToPoints(s, e.tfinger.x * float(w), e.tfinger.y * float(h), &out->x, &out->y);
                return true;
            case SDL_TEXTINPUT:
                // The on-screen keyboard's text view: typed text is appended.
                Keyboard_InsertText(e.text.text);
                continue;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE && SDL_IsTextInputActive())
                    Keyboard_Backspace();
                if (e.key.repeat) continue;
                out->id = KeyCode(e.key.keysym.sym);
                if (out->id < 0) continue;
                out->kind = e.type == SDL_KEYDOWN ? SShellInputEvent::KeyDown : SShellInputEvent::KeyUp;
                return true;
            case SDL_SENSORUPDATE:
                out->kind = SShellInputEvent::Tilt;
                // SDL reports m/s^2; the phone reports g.
                out->x = e.sensor.data[0] / SDL_STANDARD_GRAVITY;
                out->y = e.sensor.data[1] / SDL_STANDARD_GRAVITY;
                out->z = e.sensor.data[2] / SDL_STANDARD_GRAVITY;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = SShellInputEvent::FocusLost; return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = SShellInputEvent::FocusGained; return true;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED: out->kind = SShellInputEvent::Hidden; return true;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED: out->kind = SShellInputEvent::Shown; return true;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        // With a picture of its own the game's display stays; the next present fits it.
                        if (s.blit) continue;
                        int dw = 0, dh = 0;
                        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
                        out->kind = SShellInputEvent::Resized;
                        out->x = float(dw);
                        out->y = float(dh);
                        return true;
                    }
                    default: continue;
                }
            default: continue;
        }
    }
    return false;
}

bool QuitRequested() { return s_state && s_state->quit; }
const char* BundleDirectory() { return s_state ? s_state->config.bundleDirectory.c_str() : ""; }
const char* SaveDirectory() { return s_state ? s_state->config.saveDirectory.c_str() : ""; }

void ShowMessage(const char* text) {
    g_pDebugConsole->Output("Vornic: %s\n", text ? text : "");
    // Blocks until the player closes it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vornic", text ? text : "", s_state ? s_state->window : nullptr);
}

int64_t Microseconds() { return int64_t(SDL_GetPerformanceCounter() * 1000000.0 / double(SDL_GetPerformanceFrequency())); }

float ContentScale() { return s_contentScale; }

bool DisplayLinkSupported() { return s_state && s_state->vsync; }

void SetOrientation(int statusBar) {
    if (!s_state) return;
    // Portrait and landscape swap the window's sides.
    int w = 0, h = 0;
    SDL_GetWindowSize(s_state->window, &w, &h);
    const bool portrait = statusBar == 1 || statusBar == 2;
    if (portrait != (h >= w)) SDL_SetWindowSize(s_state->window, h, w);
    if (s_state->blit && portrait != (s_state->backH >= s_state->backW)) {
        std::swap(s_state->backW, s_state->backH);
        s_state->backChanged = true;
    }
}

}  // namespace

const SShell& Shell_Desktop() {
    static const SShell shell = {
        "desktop", Open, Close, DisplaySize, MakeCurrent, ScreenFramebuffer, Present, PollInput, QuitRequested,
        BundleDirectory, SaveDirectory, ShowMessage, Microseconds, EALCOutput::SDL, 44100, ContentScale, DisplayLinkSupported,
        false, SetOrientation,
    };
    return shell;
}
