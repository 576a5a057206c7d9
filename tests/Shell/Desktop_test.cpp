// The desktop shell in a window of its own virtual X server: the demo archive
// runs its frames, pushed mouse and finger events reach the touch devices, and
// the run ends with the game's exit code.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Devize/Vornic.h"
#include "IO/IO_Main.h"
#include "Shell.h"
#include "Shell_Touch.h"
#include "VirtualDisplay.h"
#include "desktop/Shell_Desktop.h"

TEST(DesktopShell, RunsTheDemoInAWindowWithMouseAndFingers) {
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    VirtualDisplay server;
    std::string error;
    ASSERT_TRUE(server.Open(&error)) << error;
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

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

    IO_Quit();
    Runner_SetCommandLine("-game \"" VN_DEMO_ARCHIVE "\"");
    SShellConfig config;
    config.bundleDirectory = std::filesystem::temp_directory_path().string() + "/";
    config.saveDirectory = config.bundleDirectory;
    config.frames = 30;
    EXPECT_EQ(Shell_Run(Shell_Desktop(), config), 0);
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
