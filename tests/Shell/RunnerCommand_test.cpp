// The runner command on small archives written to temporary files: its exit
// code and what it logs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "Graphics/Graphics_Image.h"
#include "Platform/MemoryManager.h"
#include "VirtualDisplay.h"

namespace {

struct SRun {
    int exitCode = -1;
    std::string log;
};

class RunnerCommand : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_runner_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteGame(vntools::ArchiveWriter& writer, const std::string& name) {
        const std::vector<uint8_t> bytes = writer.Finish();
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    // Runs the command (the runner unless another program is named) in the
    // test folder with stdout and stderr in one log.
    SRun Run(const std::vector<std::string>& arguments, const std::string& program = VN_RUNNER_PATH) {
        const std::filesystem::path logPath = m_folder / "log.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(m_folder.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        SRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        std::stringstream text;
        text << std::ifstream(logPath).rdbuf();
        run.log = text.str();
        return run;
    }

    std::filesystem::path m_folder;
};

vntools::ArchiveWriter SmallGame() {
    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.windowWidth = 320;
    header.windowHeight = 568;
    w.AddHeader(header);
    w.AddOptions(vntools::OptionsDef{});
    vntools::PathDef path;
    path.name = "pthDrop";
    path.points = {{0, 0, 100}, {0, 100, 100}};
    w.AddPath(path);
    return w;
}

}  // namespace

TEST_F(RunnerCommand, RunsAGameFileToItsEnd) {
    vntools::ArchiveWriter w = SmallGame();
    const std::string game = WriteGame(w, "my game.ios");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-game", game}, std::vector<std::string>{"-game", "my game.ios", "-headless"}}) {
        const SRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_NE(run.log.find("Entering main loop."), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Unable to find game"), std::string::npos) << run.log;
    }
}

// --bundle names the folder that holds games/, relative to where the command
// runs as well as absolute; the game is read from there, and no file is opened
// under an empty name.
TEST_F(RunnerCommand, TheBundleOptionNamesTheFolderTheGameIsReadFrom) {
    vntools::ArchiveWriter w = SmallGame();
    std::filesystem::create_directories(m_folder / "pack" / "games");
    WriteGame(w, "pack/games/game.ios");
    for (const std::string& bundle : {std::string("pack"), (m_folder / "pack").string()}) {
        const SRun run = Run({"--bundle", bundle, "--frames", "5"});
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_NE(run.log.find("Entering main loop."), std::string::npos) << run.log;
        EXPECT_NE(run.log.find((m_folder / "pack" / "games" / "game.ios").string()), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Unable to open file  ("), std::string::npos) << run.log;
    }
}

// A game file that is not there is named as given (not as a path in the save
// area, where the runner would look next), and nothing starts.
TEST_F(RunnerCommand, AMissingGameEndsWithAnErrorCodeAndNothingStarted) {
    std::filesystem::create_directories(m_folder / "pack");
    const std::string absolute = (m_folder / "missing.ios").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    } const cases[] = {
        {{"-game", absolute, "-headless"}, absolute},
        {{"-game", "missing.ios"}, "missing.ios"},
        {{"--bundle", "pack"}, (m_folder / "pack" / "games" / "game.ios").string()},
    };
    for (const Case& c : cases) {
        const SRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_NE(run.log.find("runner: cannot find the game " + c.named + "\n"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("InitRunner"), std::string::npos) << run.log;
    }
}

TEST_F(RunnerCommand, ABrokenArchiveEndsWithAnErrorCode) {
    // The length word says 16 bytes follow; 4 do.
    const char bytes[] = {'F', 'O', 'R', 'M', 16, 0, 0, 0, 'G', 'E', 'N', '8'};
    std::ofstream(m_folder / "broken.ios", std::ios::binary).write(bytes, sizeof bytes);
    const SRun run = Run({"-game", "broken.ios"});
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find("Failed to load the game"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Entering main loop."), std::string::npos) << run.log;
}

TEST_F(RunnerCommand, AnArgumentWithADoubleQuoteIsRefused) {
    const SRun run = Run({"-game", "say \"hi\".ios"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.log.find("double quote"), std::string::npos) << run.log;
}

TEST_F(RunnerCommand, BadShellOptionsPrintTheUsage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "0"}, {"--frames", "ten"}, {"--frames"}, {"--display", "12"}, {"--png"},
        // Options the shell does not know, among them a misspelt one.
        {"--bogus"}, {"--frame", "30"}, {"--demo", "--windows"},
        {"--draw-frames"}, {"--draw-frames", "5"}, {"--draw-frames", "0-3"}, {"--draw-frames", "5-3"}, {"--draw-frames", "1-3,"},
        {"--draw-frames", "1-3;5-6"}, {"--frame-png", "5"}, {"--frame-png", "0", "a.png"}, {"--frame-png", "5", ""},
    };
    for (const std::vector<std::string>& arguments : bad) {
        const SRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_NE(run.log.find("usage: runner"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Entering main loop."), std::string::npos) << run.log;
    }
}

TEST_F(RunnerCommand, HelpPrintsTheUsageAndStartsNothing) {
    for (const char* option : {"--help", "-h"}) {
        const SRun run = Run({"--demo", option, "--frames", "5"});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_EQ(run.log.rfind("usage: runner", 0), 0u) << run.log;
        EXPECT_EQ(run.log.find("InitRunner"), std::string::npos) << run.log;
    }
}

// The usage and the messages name the program as it was started: the game
// program is the runner with the game inside, under its own name.
TEST_F(RunnerCommand, TheUsageNamesTheProgramItIs) {
    std::filesystem::create_symlink(VN_RUNNER_PATH, m_folder / "game");
    for (const char* option : {"--help", "--bogus"}) {
        const SRun run = Run({option}, (m_folder / "game").string());
        EXPECT_NE(run.log.find("usage: game [--help]"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("runner"), run.log.find("[runner options]") + 1) << run.log;
        // The option lines stay under the first option.
        EXPECT_NE(run.log.find("\n            [--display WxH]"), std::string::npos) << run.log;
    }
}

// The device and the input script are checked before anything starts.
TEST_F(RunnerCommand, AnUnknownDeviceOrABadInputScriptStopsBeforeTheGameStarts) {
    std::ofstream(m_folder / "bad.txt") << "10 key space down\n12 key spaceship up\n";
    std::ofstream(m_folder / "past.txt") << "10 key space down\n9 key space up\n";
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } const cases[] = {
        {{"--demo", "--device", "watch"}, "--device needs desktop, phone or tablet"},
        {{"--demo", "--device"}, "--device needs a value"},
        {{"--demo", "--input", "bad.txt"}, "bad.txt line 2: expected a key name"},
        {{"--demo", "--input", "past.txt"}, "past.txt line 2: frame 9 is already past"},
        {{"--demo", "--input", "missing.txt"}, "missing.txt: cannot be read"},
    };
    for (const Case& c : cases) {
        const SRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Entering main loop."), std::string::npos) << run.log;
    }
}

// The headless shell is the phone unless told otherwise: the demo draws the
// display the device names.
TEST_F(RunnerCommand, TheDeviceNamesTheHeadlessDisplay) {
    struct Case {
        const char* device;
        int width, height;
    } const cases[] = {{"phone", 320, 568}, {"tablet", 768, 1024}, {"desktop", 760, 568}};
    for (const Case& c : cases) {
        const std::string png = (m_folder / (std::string(c.device) + ".png")).string();
        const SRun run = Run({"--demo", "--frames", "2", "--png", png, "--device", c.device});
        EXPECT_EQ(run.exitCode, 0) << run.log;
        std::ifstream in(png, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int width = 0, height = 0;
        uint32_t* pixels = LoadPNGToBitmap32(bytes.data(), bytes.size(), &width, &height, 0);
        ASSERT_NE(pixels, nullptr) << c.device;
        VN_Free(pixels);
        EXPECT_EQ(width, c.width) << c.device;
        EXPECT_EQ(height, c.height) << c.device;
    }
}

// A window without --device is the desktop computer: its window opens at the
// size the game's computer branch asks for, not at the phone's.
TEST_F(RunnerCommand, APlainWindowedStartIsTheDesktop) {
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    VirtualDisplay server;
    std::string error;
    ASSERT_TRUE(server.Open(&error)) << error;
    const char* before = getenv("DISPLAY");
    const std::string kept = before ? before : "";
    setenv("DISPLAY", server.Name().c_str(), 1);
    const std::string png = (m_folder / "window.png").string();
    const SRun run = Run({"--demo", "--window", "--frames", "5", "--png", png});
    if (before) setenv("DISPLAY", kept.c_str(), 1);
    else unsetenv("DISPLAY");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    uint32_t* pixels = LoadPNGToBitmap32(bytes.data(), bytes.size(), &width, &height, 0);
    ASSERT_NE(pixels, nullptr) << run.log;
    VN_Free(pixels);
    EXPECT_EQ(width, 760) << run.log;
    EXPECT_EQ(height, 568);
}

// A window whose X server goes away ends the program (the X library ends it)
// instead of leaving it waiting forever for that server while it ends the
// window. The end raced the server's going and was caught about every other
// time, so the run is made a few times.
TEST_F(RunnerCommand, AWindowedRunEndsWhenItsDisplayGoesAway) {
    using Clock = std::chrono::steady_clock;
    if (!VirtualDisplay_Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps installs it)";
    const std::filesystem::path logPath = m_folder / "log.txt";
    const auto log = [&]() {
        std::stringstream text;
        text << std::ifstream(logPath).rdbuf();
        return text.str();
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        auto server = std::make_unique<VirtualDisplay>();
        std::string error;
        ASSERT_TRUE(server->Open(&error)) << error;
        std::filesystem::remove(logPath);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(m_folder.c_str()) != 0) _exit(126);
            setenv("DISPLAY", server->Name().c_str(), 1);
            execl(VN_RUNNER_PATH, VN_RUNNER_PATH, "--demo", "--window", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        const Clock::time_point start = Clock::now();
        while (log().find("Entering main loop.") == std::string::npos && Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.reset();
        int status = 0;
        pid_t ended = 0;
        const Clock::time_point gone = Clock::now();
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - gone < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "still running 20 s after its display went away:\n" << log();
        }
        EXPECT_TRUE(WIFEXITED(status)) << log();
    }
}

// Without --frames the demo runs until it is asked to stop; a signal ends it
// at the next frame and the program exits 0, headless and in a window alike.
TEST_F(RunnerCommand, ASignalStopsARunWithoutFramesInEitherShell) {
    using Clock = std::chrono::steady_clock;
    VirtualDisplay server;
    const bool windows = VirtualDisplay_Available();
    std::string error;
    if (windows) {
        ASSERT_TRUE(server.Open(&error)) << error;
    }
    const std::filesystem::path logPath = m_folder / "log.txt";
    const auto log = [&]() {
        std::stringstream text;
        text << std::ifstream(logPath).rdbuf();
        return text.str();
    };
    for (const bool window : {false, true}) {
        if (window && !windows) continue;  // Xvfb is not installed
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(window ? "window " : "headless ") + strsignal(signal));
            std::filesystem::remove(logPath);  // the last run's log says nothing of this one
            const pid_t pid = fork();
            if (pid == 0) {
                const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 1);
                dup2(fd, 2);
                if (chdir(m_folder.c_str()) != 0) _exit(126);
                if (window) setenv("DISPLAY", server.Name().c_str(), 1);
                if (window) execl(VN_RUNNER_PATH, VN_RUNNER_PATH, "--demo", "--window", static_cast<char*>(nullptr));
                else execl(VN_RUNNER_PATH, VN_RUNNER_PATH, "--demo", static_cast<char*>(nullptr));
                _exit(127);
            }
            ASSERT_GT(pid, 0);
            const Clock::time_point start = Clock::now();
            while (log().find("Entering main loop.") == std::string::npos && Clock::now() - start < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by itself:\n" << log();
            kill(pid, signal);
            // The demo never ends by itself, so an exit at all is the signal's
            // doing; the wait is long only for a machine busy with the other
            // tests under the sanitizers, where a frame and the ending take seconds.
            const Clock::time_point sent = Clock::now();
            pid_t ended = 0;
            while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ended == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                FAIL() << "still running 30 s after the signal";
            }
            ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
            EXPECT_EQ(WEXITSTATUS(status), 0) << log();
        }
    }
}

TEST_F(RunnerCommand, TheDemoRunsItsFramesAndPrintsThePathOfItsLastFrame) {
    const std::string png = (m_folder / "last.png").string();
    const SRun run = Run({"--demo", "--frames", "20", "--png", png});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("Entering main loop."), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(png + "\n"), std::string::npos) << run.log;
    ASSERT_TRUE(std::filesystem::exists(png));

    // The frame shows the room: its deep blue colour layer under the
    // translucent checker tiles, opaque; a frame of one flat colour (white
    // from unmapped texture pages, or nothing at all) is the fault.
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    uint32_t* pixels = LoadPNGToBitmap32(bytes.data(), bytes.size(), &width, &height, 0);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 568);
    std::set<uint32_t> colours;
    int bluish = 0;
    for (int i = 0; i < width * height; ++i) {
        const uint32_t p = pixels[i];
        colours.insert(p);
        EXPECT_EQ(p >> 24, 0xFFu) << "pixel " << i;
        if (((p >> 16) & 0xFF) > (p & 0xFF) + 40) ++bluish;
        if (HasFailure()) break;
    }
    VN_Free(pixels);
    EXPECT_GT(colours.size(), 3u);
    EXPECT_GT(bluish, width * height / 2);
}

// The pictures of chosen frames are written as the frames are shown; a run
// drawing only some frames plays the same frames and writes them too, and a
// frame drawn looks as it does in a run that draws every frame.
TEST_F(RunnerCommand, FramePicturesAreWrittenAndADrawnFrameLooksTheSameWhenOthersAreNot) {
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::filesystem::path all3 = m_folder / "all3.png", all8 = m_folder / "all8.png", some3 = m_folder / "some3.png";
    SRun run = Run({"--demo", "--frames", "10", "--frame-png", "3", all3.string(), "--frame-png", "8", all8.string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_FALSE(bytes(all3).empty()) << run.log;
    ASSERT_FALSE(bytes(all8).empty()) << run.log;
    run = Run({"--demo", "--frames", "10", "--draw-frames", "2-3,9-9", "--frame-png", "3", some3.string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(bytes(some3), bytes(all3));
}
