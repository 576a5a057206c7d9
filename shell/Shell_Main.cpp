// The shell's frame driver: every refresh runs the touch pass, then the
// start-up states (splash, measuring the display's refresh rate, InitRunner),
// then one game frame per refresh through Runner_Tick. With the display link
// (vsync) a frame is presented at the start of the next refresh; with the
// 1/120 s timer at the end of its own. A game end resets the runner; the next
// refresh in the start state starts it again without splash or measuring.
#include <GLES2/gl2.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Base/OutputFile.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/GL_Calls.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_Splash.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_Native.h"
#include "Function/Kalto_Functions.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_GameService.h"
#include "Platform/Platform_Http.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Platform_LocalBoards.h"
#include "Platform/Platform_Message.h"
#include "Platform/Timing.h"
#include "Run/Run_Frame.h"
#include "Room/Room_Draw.h"
#include "Run/Run_State.h"
#include "Shell.h"
#include "Shell_GameService.h"
#include "Shell_Platform.h"
#include "Shell_Touch.h"

namespace {

// Start-up states, numbered as the renderer's.
enum EStartupState {
    STARTUP_MEASURING = 1,
    STARTUP_SPLASH = 2,
    STARTUP_SPLASH_SHOWN = 3,
    STARTUP_START_RUNNER = 4,
    STARTUP_STARTING = 5,
    STARTUP_RUNNING = 7,
};

constexpr int kMeasureSkipped = 10;      // refreshes before gaps count
constexpr int kMeasureSamples = 11;      // ten accepted gaps + 1
constexpr double kMeasureMaxGap = 0.05;  // seconds
constexpr double kClickTapSeconds = 0.3;
constexpr double kClickTapPoints = 10.0;
constexpr int64_t kMouseTouch = -1;      // the pointer's touch id (fingers are 0 and up)

// The display rate from the gaps between refreshes: the first ten refreshes
// are not timed, then gaps of 0.05 s or more (or not positive) are passed over
// until ten have been averaged.
struct SRateMeasure {
    int frames = 1;
    int samples = 1;  // accepted gaps + 1
    double meanGap = 0.0;

    // One refresh, its gap from the one before; true once the mean is complete.
    bool Refresh(double gap) {
        if (frames >= kMeasureSkipped + 1 && gap > 0.0 && gap < kMeasureMaxGap) {
            const double n = samples;
            meanGap = meanGap - meanGap / n + gap / n;
            ++samples;
        }
        ++frames;
        return samples >= kMeasureSamples;
    }
};

// Without vsync the refreshes are the timer's ticks, whatever the display
// does, so the ticks can be timed on a thread of their own while the window
// and its context open (which takes longer than the twenty ticks), instead of
// in refreshes after it. The rate is the same; the start-up states still go
// through measuring, which then only takes the result. Where vsync paces the
// refreshes the measurement is dropped and the refreshes are timed after all.
class CTickMeasure {
public:
    void Start() {
        m_thread = std::thread([this] {
            SRateMeasure measure;
            const auto tick = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kShellTimerInterval));
            auto next = std::chrono::steady_clock::now();
            double last = GetTimeInSeconds();
            while (!m_stop.load(std::memory_order_relaxed)) {
                next += tick;
                std::this_thread::sleep_until(next);
                const double now = GetTimeInSeconds();
                const bool complete = measure.Refresh(now - last);
                last = now;
                if (complete) break;
            }
            m_meanGap = measure.samples >= kMeasureSamples ? measure.meanGap : 0.0;
        });
    }
    bool Running() const { return m_thread.joinable(); }
    // Waits for the ticks; the mean gap, 0 when the measurement was stopped.
    double Finish() {
        if (m_thread.joinable()) m_thread.join();
        return m_meanGap;
    }
    void Stop() {
        m_stop.store(true, std::memory_order_relaxed);
        Finish();
    }
    ~CTickMeasure() { Stop(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_meanGap = 0.0;
};

struct SDriver {
    const SShell* shell = nullptr;
    SShellConfig config;
    SShellFrameState frame;
    bool active = true;       // the frame driver runs (the application is active)
    SRateMeasure measure;
    CTickMeasure* ticks = nullptr;  // the ticks timed while the window opened, when they are
    double lastRefresh = -1.0;
    uint8_t* splash = nullptr;
    bool done = false;
    int exitCode = 0;
    int64_t refreshCounter = 0;
    // The pointer's press, for the tap recogniser.
    double clickStart = 0.0, clickX = 0.0, clickY = 0.0;
    bool clickMoved = false;
    bool keysDown[256] = {};  // physical keys down now
    size_t scriptNext = 0;    // the input script's next event to feed
    size_t reportNext = 0;    // its next report
};
SDriver s_driver;
// SIGINT or SIGTERM arrived: the handler only sets this; the frame loop ends
// the game at its next frame, as a quit from the platform would.
volatile sig_atomic_t s_stopSignal = 0;
ShellReportHook s_reportHook = nullptr;
ShellFrameHook s_frameHook = nullptr;
// A scripted finger's touch id: apart from the platform's fingers and the pointer.
constexpr int64_t kScriptFingerBase = int64_t(1) << 40;

void StopOnSignal(int) { s_stopSignal = 1; }

// What a run replaces of the process's signal handling, put back when it ends.
struct SStopSignals {
    struct sigaction interrupt = {}, terminate = {};
};

// Installed before the display opens, so a platform library that would take
// the signals itself (only when nobody holds them) leaves them to the shell.
SStopSignals InstallStopSignals() {
    s_stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    SStopSignals previous;
    sigaction(SIGINT, &action, &previous.interrupt);
    sigaction(SIGTERM, &action, &previous.terminate);
    return previous;
}

void RestoreSignals(const SStopSignals& previous) {
    sigaction(SIGINT, &previous.interrupt, nullptr);
    sigaction(SIGTERM, &previous.terminate, nullptr);
}

// The platform or a signal asks the program to end.
bool QuitAsked() { return s_stopSignal != 0 || s_driver.shell->QuitRequested(); }

void ShowMessage(const char* text) {
    if (s_driver.shell && s_driver.shell->ShowMessage) s_driver.shell->ShowMessage(text);
}

// ---- the screen framebuffer -------------------------------------------------------------

void BindScreenFramebuffer() {
    const SShellFrameState& f = s_driver.frame;
    const uint32_t framebuffer = s_driver.shell->ScreenFramebuffer();
    // The graphics layer hands GL its waiting view port first, or it would
    // land on the screen's after this. Only a bind and a view port follow.
    GLC_ApplyPendingState();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, f.backbufferWidth, f.backbufferHeight);
    TexturesM_SetBaseFramebuffer(framebuffer, f.backbufferWidth, f.backbufferHeight);
}

// The render buffers take the drawable's size (the first resize ends the
// 1024 x 768 start size); an incomplete framebuffer is logged and the frame goes on.
void ResizeFromLayer() {
    int width = 0, height = 0;
    s_driver.shell->DisplaySize(&width, &height);
    s_driver.frame.backbufferWidth = width;
    s_driver.frame.backbufferHeight = height;
    // A window the player resized (or a turned display): the drawable is the display.
    if (width > 0 && height > 0) {
        Runner_SetDisplaySize(width, height);
        IO_SetInputSpace(width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s_driver.shell->ScreenFramebuffer());
    GLC_ForgetHeldBoxes();  // bound here, behind the graphics core
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        g_pDebugConsole->Output("Failed to make complete framebuffer object %x\n", unsigned(status));
    IOS_SetStatusBarOrientation(height >= width ? 1 : 4);
}

void Present() { Shell_PresentIfRequested(*s_driver.shell); }

// ---- splash ----------------------------------------------------------------------------

// The launch image for a device code, "" for codes above 17.
std::string SplashNameForDevice(int code, bool portrait) {
    switch (code) {
        case 0: return "LaunchImage";
        case 1: return "LaunchImage-700@2x";
        case 2: return portrait ? "LaunchImage-700-Portrait~ipad" : "LaunchImage-700-Landscape~ipad";
        case 3: return portrait ? "LaunchImage-700-Portrait@2x~ipad" : "LaunchImage-700-Landscape@2x~ipad";
        case 4: case 13: return "LaunchImage-700-568h@2x";
        case 5: case 7: case 9: case 11: return "LaunchImage-800-667h@2x";
        case 6: case 8: case 10: case 12:
            return portrait ? "LaunchImage-800-Portrait-736h@3x" : "LaunchImage-800-Landscape-736h@3x";
        case 14: case 15:
            return portrait ? "LaunchImage-1100-Portrait-2436h@3x" : "LaunchImage-1100-Landscape-2436h@3x";
        case 16: return portrait ? "LaunchImage-1200-Portrait-1792h@2x" : "LaunchImage-1200-Landscape-1792h@2x";
        case 17: return portrait ? "LaunchImage-1200-Portrait-2688h@3x" : "LaunchImage-1200-Landscape-2688@3x";
        default: return "";
    }
}

uint8_t* ReadLaunchImage(int code, bool portrait, size_t* size) {
    const std::string name = SplashNameForDevice(code, portrait);
    if (name.empty()) return nullptr;
    const std::string path = std::string(GetBundleDirectory()) + name + ".png";
    if (access(path.c_str(), R_OK) != 0) return nullptr;
    g_pDebugConsole->Output("ES2 rendering %s\n", path.c_str());
    return Runner_ReadFile(path.c_str(), size);
}

void InitSplashScreen() {
    FreeSplash(s_driver.splash);
    s_driver.splash = nullptr;
    const bool portrait = IOS_GetStatusBarOrientation() == 1 || IOS_GetStatusBarOrientation() == 2;
    size_t size = 0;
    uint8_t* image = ReadLaunchImage(IOS_GetDeviceCode(), portrait, &size);
    if (!image) {
        g_pDebugConsole->Output(
            "Attempting to find closest match in the splashscreens that we should have for what our display resolution is\n");
        const float ratio = float(s_driver.frame.backbufferWidth) / float(s_driver.frame.backbufferHeight);
        image = ReadLaunchImage(ratio > 0.65f ? 3 : ratio > 0.5f ? 12 : 17, portrait, &size);
    }
    if (!image) {
        g_pDebugConsole->Output("ES2 fallback to splash.png\n");
        const char* name = portrait ? "games/splash_portrait.png" : "games/splash.png";
        if (access((std::string(GetBundleDirectory()) + name).c_str(), R_OK) == 0) image = Runner_ReadBundleFile(name, &size);
    }
    if (image) DrawSplashScreen(image, size);
    s_driver.splash = image;
}

// ---- refreshes ---------------------------------------------------------------------------

void Measure(double now) {
    double meanGap = 0.0;
    if (s_driver.ticks) {
        meanGap = s_driver.ticks->Finish();
    } else if (s_driver.measure.Refresh(now - s_driver.lastRefresh)) {
        meanGap = s_driver.measure.meanGap;
    } else {
        return;
    }
    if (meanGap > 0.0) s_driver.frame.displayRate = 1.0 / meanGap;
    Run_DisplayRefreshRate = s_driver.frame.displayRate;
    s_driver.frame.startupState = STARTUP_START_RUNNER;
}

void DrawView();
void HandleEvent(const SShellInputEvent& e);

// The input script's events of this game frame, fed as live input.
void FeedScript(int64_t frame) {
    const std::vector<SShellScriptEvent>& script = s_driver.config.inputScript;
    for (; s_driver.scriptNext < script.size() && script[s_driver.scriptNext].frame <= frame; ++s_driver.scriptNext) {
        const SShellScriptEvent& e = script[s_driver.scriptNext];
        SShellInputEvent live;
        switch (e.kind) {
            case SShellScriptEvent::Key:
                live.kind = e.down ? SShellInputEvent::KeyDown : SShellInputEvent::KeyUp;
                live.id = e.code;
                HandleEvent(live);
                break;
            case SShellScriptEvent::PadButton:
                Gamepad_ScriptButton(e.code, e.down);
                break;
            case SShellScriptEvent::Finger: {
                live.id = kScriptFingerBase + e.code;
                Shell_GuiToPoints(*s_driver.shell, e.x, e.y, &live.x, &live.y);
                bool held = false;
                for (int32_t d = 0; d < IO_DEVICES && !held; ++d) {
                    const int32_t r = Touch_DeviceRecord(d);
                    held = r >= 0 && Touch_Record(r).hasTouch && Touch_Record(r).touch == live.id && !Touch_Record(r).ended;
                }
                live.kind = !e.down ? SShellInputEvent::TouchUp : held ? SShellInputEvent::TouchMove : SShellInputEvent::TouchDown;
                HandleEvent(live);
                break;
            }
            case SShellScriptEvent::Report:
                break;
        }
    }
}

void ReportScripted(int64_t frame) {
    const std::vector<SShellScriptEvent>& script = s_driver.config.inputScript;
    for (; s_driver.reportNext < script.size() && script[s_driver.reportNext].frame <= frame; ++s_driver.reportNext) {
        const SShellScriptEvent& e = script[s_driver.reportNext];
        if (e.kind != SShellScriptEvent::Report) continue;
        if (s_reportHook) s_reportHook(e.name.c_str(), frame);
        else printf("report %s frame=%lld\n", e.name.c_str(), static_cast<long long>(frame));
        fflush(stdout);
    }
}

// The game has ended: the runner is reset; the shell decides whether another run follows.
void GameEnded(bool stop) {
    const int exitCode = Run_ExitCode;
    const std::string error = Code_Error_LastText() ? Code_Error_LastText() : "";
    const bool fatal = exitCode != 0 && !error.empty();
    s_driver.frame.startupState = STARTUP_START_RUNNER;
    Runner_EndAndReset();
    Runner_ClearFirstRun();
    s_driver.exitCode = exitCode;
    int requested = 0;
    if (Runner_ExitRequested(&requested)) {
        s_driver.exitCode = requested;
        s_driver.done = true;
    } else if (!stop && (Runner_NextRunPending() || s_driver.config.restartOnEnd)) {
        return;  // the next refresh starts the runner again
    } else {
        s_driver.done = true;
    }
    if (fatal) {
        // The player sees the error before the program ends with 1.
        ShowMessage(error.c_str());
        s_driver.exitCode = 1;
    }
}

void RenderTheScene() {
    SShellFrameState& f = s_driver.frame;
    if (f.displayLinkInUse) Present();
    const double now = GetTimeInSeconds();
    if (s_driver.lastRefresh < 0.0) s_driver.lastRefresh = now;
    s_driver.shell->MakeCurrent();
    BindScreenFramebuffer();
    GR_PresentRequested = true;
    switch (f.startupState) {
        case STARTUP_SPLASH: {
            GLboolean mask[4];
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
            InitSplashScreen();
            f.startupState = STARTUP_SPLASH_SHOWN;
            break;
        }
        case STARTUP_SPLASH_SHOWN:
            f.startupState = STARTUP_MEASURING;
            break;
        case STARTUP_MEASURING:
            Measure(now);
            break;
        case STARTUP_START_RUNNER:
            f.startupState = STARTUP_STARTING;
            g_pDebugConsole->Output("InitRunner\n");
            FreeSplash(s_driver.splash);
            s_driver.splash = nullptr;
            InitRunner();
            ++f.runnerStarts;
            f.startupState = STARTUP_RUNNING;
            if (!Runner_GameRunning()) {
                // The runner could not start the game: it has ended already.
                GameEnded(false);
                break;
            }
            // The render buffers take the window's size and the first game frame
            // is drawn at once, in a nested refresh.
            ResizeFromLayer();
            DrawView();
            break;
        case STARTUP_RUNNING: {
            GR_PresentRequested = false;
            // URLs that came before the game ran reach its extensions now.
            Shell_DeliverOpenedURLs();
            Runner_Tick();
            ++f.gameFrames;
            if (s_frameHook) s_frameHook(f.gameFrames);
            ReportScripted(f.gameFrames);
            // The frame's audio tick has run: mix what the clock advanced.
            if (s_driver.shell->audioOutput == EALCOutput::Pump) ALC_PumpCurrent(Run_ClockNow());
            const bool framesDone = s_driver.config.frames > 0 && f.gameFrames >= s_driver.config.frames;
            const bool quit = QuitAsked();
            if (!Runner_GameRunning() || framesDone || quit) {
                if (!s_driver.config.lastFramePng.empty())
                    Shell_SaveFramePng(s_driver.config.lastFramePng.c_str(), f.backbufferWidth, f.backbufferHeight);
                GameEnded(framesDone || quit);
            }
            break;
        }
        default:  // STARTUP_STARTING: a refresh nested in InitRunner does nothing
            break;
    }
    if (!f.displayLinkInUse) Present();
    s_driver.lastRefresh = now;
}

void DrawView() {
    SShellFrameState& f = s_driver.frame;
    ++f.refreshes;
    // Scripted input belongs to the game frame this refresh runs.
    if (f.startupState == STARTUP_RUNNING && !s_driver.config.inputScript.empty()) FeedScript(f.gameFrames + 1);
    Touch_Pass();
    for (int32_t key = 0; key < 256; ++key)
        if (s_driver.keysDown[key]) IO_HoldKey(key);
    // display_set_timing_method: 0 asks for the timer, 1 for the display link when there is one.
    const bool wantLink = Run_TimingMethod != 0 && f.displayLinkSupported;
    if (wantLink != f.displayLinkInUse) f.displayLinkInUse = wantLink;
    Run_DisplayLinkDriven = f.displayLinkInUse;
    if (f.displayLinkInUse) {
        const int64_t wanted = Run_PresentInterval > 1 ? Run_PresentInterval : 1;
        if (wanted != f.animationFrameInterval) f.animationFrameInterval = wanted;
    } else {
        f.animationFrameInterval = 1;
    }
    RenderTheScene();
    if (IOS_TakeWindowRefreshRequest()) {
        // The window asks for its orientations again: the mask may no longer allow the current one.
        IOS_RequestStatusBarUpdate();
    }
    if (IOS_TakeStatusBarRequest()) {
        const int32_t current = IOS_GetStatusBarOrientation();
        const int32_t fixed = IOS_FixedOrientation(IOS_GetOrientationMask(), current);
        if (fixed != current && s_driver.shell->SetOrientation) {
            s_driver.shell->SetOrientation(fixed);
            IOS_SetStatusBarOrientation(fixed);
        }
    }
}

// Waits for the next refresh. Headless on the virtual clock: the measuring
// refreshes are the virtual display's (1/60 s apart unless configured), the
// others wait for the timer's next tick.
void WaitForRefresh() {
    const SShellFrameState& f = s_driver.frame;
    const int64_t tick = int64_t(kShellTimerInterval * 1e6);
    if (Timing_IsVirtual()) {
        if (f.startupState == STARTUP_MEASURING) {
            Timing_Advance(std::max<int64_t>(1, s_driver.config.virtualRefreshMicroseconds));
        } else {
            const int64_t now = Timing_StartTime() + Timing_Time();
            Timing_Advance(tick - now % tick);
        }
        return;
    }
    if (f.displayLinkInUse) {
        // The present waited for vsync; refreshes between game frames wait here.
        for (int64_t i = 1; i < f.animationFrameInterval; ++i) Timing_Sleep(int64_t(1e6 / f.displayRate));
        return;
    }
    const int64_t now = s_driver.shell->Microseconds();
    Timing_Sleep(tick - now % tick);
}

// One input event into touches, keys, tilt and the life cycle.
void HandleEvent(const SShellInputEvent& e) {
    switch (e.kind) {
        case SShellInputEvent::TouchDown: Touch_Began(e.id, e.x, e.y); break;
        case SShellInputEvent::TouchMove: Touch_Moved(e.id, e.x, e.y); break;
        case SShellInputEvent::TouchUp: Touch_Ended(e.id); break;
        case SShellInputEvent::MouseDown:
            Touch_Began(kMouseTouch, e.x, e.y);
            s_driver.clickStart = GetTimeInSeconds();
            s_driver.clickX = e.x;
            s_driver.clickY = e.y;
            s_driver.clickMoved = false;
            break;
        case SShellInputEvent::MouseMove:
            if ((e.x - s_driver.clickX) * (e.x - s_driver.clickX) + (e.y - s_driver.clickY) * (e.y - s_driver.clickY) >=
                kClickTapPoints * kClickTapPoints)
                s_driver.clickMoved = true;
            Touch_Moved(kMouseTouch, e.x, e.y);
            break;
        case SShellInputEvent::MouseUp:
            Touch_Ended(kMouseTouch);
            // The tap recogniser: a short, small click is a tap, which the
            // touch table takes only when no record is in use.
            if (!s_driver.clickMoved && GetTimeInSeconds() - s_driver.clickStart < kClickTapSeconds)
                Touch_Tap(s_driver.clickX, s_driver.clickY);
            break;
        case SShellInputEvent::KeyDown:
        case SShellInputEvent::KeyUp: {
            // One key-down event per press (a repeat is no new press); the
            // key is then held through every step until it goes up.
            if (e.id < 0 || e.id >= 256) break;
            const bool down = e.kind == SShellInputEvent::KeyDown;
            if (down == s_driver.keysDown[e.id]) break;
            s_driver.keysDown[e.id] = down;
            IO_QueueKeyEvent(down ? 0 : 1, int32_t(e.id), down ? uint32_t(e.id) : 0u);
            break;
        }
        case SShellInputEvent::FocusLost:
            Platform_RegisterPauseEvent();
            s_driver.active = false;
            NativeExtension_Send("onPause");
            break;
        case SShellInputEvent::FocusGained:
            s_driver.active = true;
            NativeExtension_Send("onResume");
            break;
        case SShellInputEvent::Hidden:
            g_pDebugConsole->Output("View did disappear\n");
            if (Runner_GameRunning()) AudioPauseAll(false);
            break;
        case SShellInputEvent::Shown:
            g_pDebugConsole->Output("View did appear\n");
            if (Runner_GameRunning()) AudioResumeAll();
            break;
        case SShellInputEvent::Tilt:
            IOS_Tilt[0] = e.x;
            IOS_Tilt[1] = e.y;
            IOS_Tilt[2] = e.z;
            break;
        case SShellInputEvent::Resized:
            // A frame drawn before the new layout is not presented.
            GR_PresentRequested = false;
            if (s_driver.frame.startupState != STARTUP_RUNNING) break;
            ResizeFromLayer();
            // A size the game itself asked for (its display options) is laid
            // out at once, as a room start would, not at the next room.
            if (e.id == 1) Room_UpdateWindowSize();
            break;
        case SShellInputEvent::AudioInterruption:
        case SShellInputEvent::AudioRouteChange:
        case SShellInputEvent::ArcadeButton:
        case SShellInputEvent::OpenURL:
            Shell_PlatformEvent(e);
            break;
    }
}

void ProcessEvents() {
    SShellInputEvent e;
    while (s_driver.shell->PollInput(&e)) HandleEvent(e);
}

}  // namespace

void Shell_GuiToPoints(const SShell& shell, float gx, float gy, float* px, float* py) {
    const float* m = g_GUI.transform;
    const float a = m[0], b = m[4], c = m[1], d = m[5];
    const float det = a * d - b * c;
    float x = gx, y = gy;
    if (det != 0.0f && std::isfinite(det)) {
        const float u = gx - m[12], v = gy - m[13];
        x = (d * u - b * v) / det;
        y = (a * v - c * u) / det;
    }
    const float scale = shell.ContentScale ? shell.ContentScale() : 1.0f;
    *px = scale > 0.0f ? x / scale : x;
    *py = scale > 0.0f ? y / scale : y;
}

const SShellFrameState& Shell_FrameState() { return s_driver.frame; }

void Shell_SetReportHook(ShellReportHook hook) { s_reportHook = hook; }
void Shell_SetFrameHook(ShellFrameHook hook) { s_frameHook = hook; }

bool Shell_ParseDevice(const std::string& name, EShellDevice* out) {
    if (name == "desktop") *out = EShellDevice::Desktop;
    else if (name == "phone") *out = EShellDevice::Phone;
    else if (name == "tablet") *out = EShellDevice::Tablet;
    else return false;
    return true;
}

const char* Shell_DeviceName(EShellDevice device) {
    switch (device) {
        case EShellDevice::Desktop: return "desktop";
        case EShellDevice::Tablet: return "tablet";
        default: return "phone";
    }
}

void Shell_ApplyDevice(EShellDevice device) {
    const bool desktop = device == EShellDevice::Desktop;
    // The desktop is the computer the game's code knows (os_windows) and
    // names no device; the handhelds are the phone system with their models.
    g_KaltoOsType = desktop ? 0 : 3;
    g_KaltoOsDeviceSet = desktop;
    g_KaltoOsDevice = -1;
    // A computer's first game controller is its pad 0; the phone keeps pad 0
    // for the arcade controller.
    Gamepad_SetFirstControllerPad(desktop ? 0 : 1);
    // A window the player sizes keeps the picture sharp and whole.
    Room_SetWholeNumberScaling(desktop);
    // The computer's boards screen downloads its boards: the game service answers from its own.
    LocalBoards_SetEnabled(desktop);
    // The tablet's screen is not the game's shape: its picture fills the
    // screen, whatever the room's ports ask. The phone's screen is the game's.
    Room_SetFillDisplay(device == EShellDevice::Tablet);
}

void Shell_PresentIfRequested(const SShell& shell) {
    if (!GR_PresentRequested) {
        s_driver.frame.presentDuration = 0;
        return;
    }
    const int64_t start = Timing_Time();
    shell.Present();
    s_driver.frame.presentDuration = Timing_Time() - start;
    ++s_driver.frame.presents;
    GR_PresentRequested = false;
}

void Shell_SaveFramePng(const char* path, int width, int height) {
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, s_driver.shell->ScreenFramebuffer());
    GLC_ForgetHeldBoxes();  // bound here, behind the graphics core
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // A display shows no alpha: what blending left in the channel is not part
    // of the picture the player sees.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run bottom up: a negative stride writes them top down.
    const png_int_32 stride = -png_int_32(width * 4);
    // Encoded in memory first: the file is replaced only by a whole picture.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), stride, nullptr) != 0;
    }
    if (!ok) {
        g_pDebugConsole->Output("Could not write %s: %s\n", path, image.message);
        OutputFile_NoteFailed();
        return;
    }
    if (!LoadSave_WriteFile(path, encoded.data(), size)) {
        g_pDebugConsole->Output("Could not write %s: %s\n", path, strerror(errno));
        OutputFile_NoteFailed();
    }
}

// The platform's events start afresh with each run: no interruption under way,
// the launch's URLs waiting for the game, and an arcade controller, when one
// is read, on pad 0 whatever the device.
static void StartPlatformEvents(const SShellConfig& config) {
    Shell_ResetPlatform();
    if (config.arcadeController) Gamepad_SetFirstControllerPad(1);
    for (const std::string& url : config.openURLs) Shell_OpenURL(url, "", "");
}

int Shell_Run(const SShell& shell, const SShellConfig& config) {
    s_driver = SDriver{};
    s_driver.shell = &shell;
    s_driver.config = config;
    Shell_ApplyDevice(config.device);
    StartPlatformEvents(config);
    if (shell.virtualClock) Timing_SetVirtual(true);
    const SStopSignals signals = InstallStopSignals();
    // On the virtual clock the measuring refreshes take no time.
    CTickMeasure ticks;
    if (!shell.virtualClock) ticks.Start();
    if (!shell.Open(config)) {
        g_pDebugConsole->Output("The %s shell could not open its display\n", shell.name);
        ticks.Stop();
        RestoreSignals(signals);
        Timing_SetVirtual(false);
        return 2;
    }
    SShellFrameState& f = s_driver.frame;
    Platform_SetMessageHandler(ShowMessage);
    HttpClient_Init();
    g_pPlatformRegisterConstants = InitKaltoConstants;
    Runner_SetDirectories(shell.BundleDirectory(), shell.SaveDirectory());
    int width = 0, height = 0;
    shell.DisplaySize(&width, &height);
    Runner_SetDisplaySize(width, height);
    IO_SetInputSpace(width, height);  // touches arrive in display pixels
    IOS_SetStatusBarOrientation(height >= width ? 1 : 4);
    ALC_SetOutput(shell.audioOutput, shell.audioRate);
    Touch_Reset(shell.ContentScale());
    // The oldest phones get half-size textures.
    if (IOS_GetDeviceCode() == 0) GR_TextureScale = 2;
    f.displayLinkSupported = shell.DisplayLinkSupported();
    f.displayLinkInUse = f.displayLinkSupported;
    if (f.displayLinkSupported) ticks.Stop();
    else if (ticks.Running()) s_driver.ticks = &ticks;
    g_pDebugConsole->Output("Screen size is %f,%f\n", double(width), double(height));
    // The phone's game service is not here: the shell's own local service
    // answers, unless one was installed before the run.
    if (!GameService_Get()) GameService_Install(&LocalGameService());
    // Its boards and achievements live in the save area, from run to run.
    if (GameService_Get() == &LocalGameService()) {
        const std::string save = shell.SaveDirectory();
        LocalGameService_SetStateFile(save.empty() ? "" : save + "gameservice.dat");
        // The boards' orders are the game's set-up of its boards, over what
        // the file remembers; a board set up anew is ranked again at once.
        for (const std::string& board : config.lowerIsBetterBoards) LocalGameService_SetBoardOrder(board, true);
    }

    while (!s_driver.done) {
        ProcessEvents();
        if (QuitAsked() && (f.startupState != STARTUP_RUNNING || !s_driver.active)) {
            // No running frame will see the request: end the game here.
            if (f.startupState == STARTUP_RUNNING) GameEnded(true);
            break;
        }
        // The service's results settle between refreshes; the runner takes
        // them on its own thread in the next frame's platform step.
        if (GameService_Get() == &LocalGameService()) LocalGameService_Refresh();
        // HTTP transfers move on and report into the job list, on this thread.
        HttpClient_Pump();
        if (s_driver.active) DrawView();
        // No refresh follows the last one.
        if (!s_driver.done) WaitForRefresh();
    }
    // The application terminates: the extensions hear it last.
    if (QuitAsked()) NativeExtension_Send("onStop");
    FreeSplash(s_driver.splash);
    s_driver.splash = nullptr;
    Platform_SetMessageHandler(nullptr);
    g_pPlatformRegisterConstants = nullptr;
    shell.Close();
    RestoreSignals(signals);
    Timing_SetVirtual(false);
    const int exitCode = s_driver.exitCode;
    s_driver.shell = nullptr;
    s_driver.ticks = nullptr;
    return exitCode;
}
