// The game program stops when asked: headless and without a frame count it
// plays until SIGINT or SIGTERM, then ends the game at its next frame and
// exits 0 within a second, its save area as the game left it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "PlayGame.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class GameStop : public testing::Test {
protected:
    void SetUp() override { m_folder = play::TestFolder("vn_stop_"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(GameStop, ASignalEndsAHeadlessRunWithoutFramesAtItsNextFrame) {
    const std::filesystem::path save = m_folder / "save" / "game" / "save.ini";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::filesystem::path logPath = m_folder / "log.txt";
        std::filesystem::remove(logPath);  // the last run's log says nothing of this one
        const pid_t pid = play::StartGame(m_folder, {}, "[stats]\ngems=\"950.000000\"\n");
        ASSERT_GT(pid, 0);
        // Playing: the main loop entered and a good stretch of frames behind it.
        const Clock::time_point start = Clock::now();
        while (ReadText(logPath).find("Entering main loop.") == std::string::npos && Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended by itself:\n" << ReadText(logPath);

        kill(pid, signal);
        const Clock::time_point sent = Clock::now();
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Ending within the wait is the check: a run without frames never ends by
        // itself, and the wall time of one frame says nothing on a loaded machine
        // or under the sanitizers.
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "still running 5 s after the signal";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(logPath);
        // What was saved stays saved.
        EXPECT_NE(ReadText(save).find("gems=\"950.000000\""), std::string::npos) << ReadText(save);
    }
}
