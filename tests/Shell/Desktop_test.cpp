// The desktop shell in a window of its own virtual X server: the demo archive
// runs its frames, pushed mouse and finger events reach the touch devices, and
// the run ends with the game's exit code.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <GLES2/gl2.h>

#include "Devize/Vornic.h"
#include "Graphics/GL_Calls.h"
#include "IO/IO_Main.h"
#include "Shell.h"
#include "Shell_Letterbox.h"
#include "Shell_Touch.h"
#include "VirtualDisplay.h"
#include "desktop/Shell_Desktop.h"

namespace {

// The windows open on the server's display, with SDL's silent audio.
void UseDisplay(const VirtualDisplay& server) {
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The demo archive in the desktop shell for that many frames; its exit code.
int RunDemo(int frames) {
    IO_Quit();
    Runner_SetCommandLine("-game \"" VN_DEMO_ARCHIVE "\"");
    SShellConfig config;
    config.bundleDirectory = std::filesystem::temp_directory_path().string() + "/";
    config.saveDirectory = config.bundleDirectory;
    config.frames = frames;
    return Shell_Run(Shell_Desktop(), config);
}

}  // namespace

TEST(DesktopShell, RunsTheDemoInAWindowWithMouseAndFingers) {
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    VirtualDisplay server;
    std::string error;
    ASSERT_TRUE(server.Open(&error)) << error;
    UseDisplay(server);

    // The events wait in SDL's queue until the shell's first poll.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event mouse = {};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.which = 0;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.state = SDL_PRESSED;
    mouse.button.x = 200;
    mouse.button.y = 400;
    ASSERT_EQ(SDL_PushEvent(&mouse), 1);
    SDL_Event finger = {};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 5;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    ASSERT_EQ(SDL_PushEvent(&finger), 1);

    EXPECT_EQ(RunDemo(30), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    const SShellFrameState& f = Shell_FrameState();
    EXPECT_EQ(f.gameFrames, 30);
    EXPECT_EQ(f.runnerStarts, 1);
    EXPECT_GE(f.presents, 30);
    // The window is 640 x 1136 pixels (twice the phone's points) on this screen.
    EXPECT_EQ(f.backbufferWidth, 640);
    EXPECT_EQ(f.backbufferHeight, 1136);
    // The mouse and the finger, held when the run ended (the touch table keeps
    // them; the input state went with the run). The finger is at the window's
    // middle, a quarter down, in pixels.
    EXPECT_GE(Touch_DeviceRecord(0), 0);
    EXPECT_GE(Touch_DeviceRecord(1), 0);
    int32_t count = 0;
    const STouchEntry* list = Touch_List(&count);
    bool fingerListed = false;
    for (int32_t i = 0; i < count; ++i)
        if (list[i].device == 1) {
            fingerListed = true;
            EXPECT_EQ(list[i].x, 320);
            EXPECT_EQ(list[i].y, 284);
        }
    EXPECT_TRUE(fingerListed);
}

// A window at the picture's size is drawn into directly. Once the window
// takes another size the picture is letterboxed into it: the bars beside the
// picture are black, where a picture still drawn straight into the window
// would show its blue floor from the window's left edge.
TEST(DesktopShell, AWindowThatTakesAnotherSizeLetterboxesThePicture) {
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    VirtualDisplay server;
    std::string error;
    ASSERT_TRUE(server.Open(&error)) << error;
    UseDisplay(server);

    struct SSeen {
        int pictureW = 0, pictureH = 0, windowW = 0, windowH = 0;
        int wideFrames = 0;           // frames ended since the window became wider
        std::vector<uint8_t> window;  // the window's pixels, bottom row first
    };
    static SSeen seen;
    seen = SSeen{};
    constexpr int64_t kResize = 5;
    Shell_SetFrameHook([](int64_t frame) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window || frame < kResize || !seen.window.empty()) return;
        if (frame == kResize) {
            SDL_GL_GetDrawableSize(window, &seen.pictureW, &seen.pictureH);
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            SDL_SetWindowSize(window, w + w / 2, h);
            return;
        }
        // A few frames after the window took its new size, what it last
        // showed: the frame before, as presented.
        SDL_GL_GetDrawableSize(window, &seen.windowW, &seen.windowH);
        if (seen.windowW <= seen.pictureW || ++seen.wideFrames < 3) return;
        GLC_ApplyPendingState();
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        seen.window.assign(size_t(seen.windowW) * size_t(seen.windowH) * 4, 0);
        glReadPixels(0, 0, seen.windowW, seen.windowH, GL_RGBA, GL_UNSIGNED_BYTE, seen.window.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        GLC_ForgetHeldBoxes();
    });
    EXPECT_EQ(RunDemo(150), 0);  // the window takes its size within a few frames
    Shell_SetFrameHook(nullptr);

    ASSERT_GT(seen.pictureW, 0);
    ASSERT_EQ(seen.window.size(), size_t(seen.windowW) * size_t(seen.windowH) * 4) << "the window never took the wider size";
    const SLetterbox box = Shell_Letterbox(seen.pictureW, seen.pictureH, seen.windowW, seen.windowH);
    ASSERT_GT(box.x, 0);
    int barsLit = 0, pictureLit = 0, leftmostLit = seen.windowW;
    for (int y = 0; y < seen.windowH; ++y)
        for (int x = 0; x < seen.windowW; ++x) {
            const uint8_t* p = &seen.window[(size_t(y) * size_t(seen.windowW) + size_t(x)) * 4];
            if (p[0] + p[1] + p[2] == 0) continue;
            leftmostLit = std::min(leftmostLit, x);
            if (x < box.x || x >= box.x + box.width) ++barsLit;
            else ++pictureLit;
        }
    EXPECT_EQ(barsLit, 0);
    EXPECT_GT(pictureLit, 0);
    EXPECT_EQ(leftmostLit, box.x) << "the picture starts at the box's left edge";
}

// Tests running at once each start a server: every one must get a display of
// its own that takes connections, or a window opens on another test's server
// (or on none, once that server is gone).
TEST(DesktopShell, VirtualDisplaysStartedAtOnceEachGetTheirOwn) {
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    constexpr int kServers = 4;
    std::vector<std::unique_ptr<VirtualDisplay>> servers;
    for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<VirtualDisplay>("64x64x24"));
    std::vector<std::string> errors(kServers);
    std::vector<std::thread> starting;
    for (int i = 0; i < kServers; ++i) starting.emplace_back([&, i] { servers[i]->Open(&errors[i]); });
    for (std::thread& t : starting) t.join();
    std::set<std::string> names;
    for (int i = 0; i < kServers; ++i) {
        EXPECT_EQ(errors[i], "");
        names.insert(servers[i]->Name());
    }
    EXPECT_EQ(names.size(), size_t(kServers));
    EXPECT_EQ(names.count(""), 0u);
}
