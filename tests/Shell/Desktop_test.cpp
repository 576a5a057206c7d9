// The desktop shell in a window of its own virtual X server: the demo archive
// runs its frames, pushed mouse and finger events reach the touch devices, and
// the run ends with the game's exit code.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Devize/Vornic.h"
#include "IO/IO_Main.h"
#include "Shell.h"
#include "Shell_Touch.h"
#include "desktop/Shell_Desktop.h"

namespace {

// An Xvfb on a display number it picks itself; stopped when the object goes.
// Two servers started at once on one machine can race for the same number and
// the loser exits after announcing it, so a server that is gone shortly after
// announcing its number is started again.
class VirtualXServer {
public:
    VirtualXServer() {
        for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt) Start();
    }
    ~VirtualXServer() { Stop(); }
    const std::string& Display() const { return m_display; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[32] = {};
        const ssize_t n = m_pid > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
        close(fds[0]);
        if (n <= 0) {
            Stop();
            return;
        }
        usleep(200 * 1000);
        if (waitpid(m_pid, nullptr, WNOHANG) != 0) {  // gone: it lost the number
            m_pid = -1;
            return;
        }
        m_display = ":" + std::string(buffer, size_t(n - (buffer[n - 1] == '\n' ? 1 : 0)));
    }
    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

bool HaveXvfb() { return system("command -v Xvfb > /dev/null 2>&1") == 0; }

}  // namespace

TEST(DesktopShell, RunsTheDemoInAWindowWithMouseAndFingers) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Display().c_str(), 1);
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
