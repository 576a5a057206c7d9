// Whole runs replayed: the game program itself plays a run script headless as
// live input while the runner records it, then plays the record back (with its
// position track); both runs write the game's state at every room's first
// frame and every 600 frames, and those checkpoints must match each other and
// the expected ones committed beside the scripts, by SHA-256 of a canonical
// dump. VN_REPLAY_UPDATE=1 rewrites the expected files after an intended
// change (review them with it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Sha256.h"

namespace {

struct SCheckpoint {
    std::string head;  // "frame F room NAME"
    std::string dump;  // canonical
    std::string hash;
};

std::string ReadText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Objects that only show what happened (effects, texts, notices): their
// instances are left out of the checkpoints.
std::set<std::string> Presentation() {
    std::set<std::string> names;
    std::istringstream lines(ReadText(std::filesystem::path(VN_GAME_SOURCE) / "game" / "manifest" / "presentation.txt"));
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        for (std::string name; words >> name;) names.insert(name);
    }
    return names;
}

// The checkpoints of a run's file, canonical: the globals as written, then the
// instances of every object not in the presentation list, sorted by name and
// position.
std::vector<SCheckpoint> ReadCheckpoints(const std::filesystem::path& path, const std::set<std::string>& presentation) {
    std::vector<SCheckpoint> out;
    std::istringstream lines(ReadText(path));
    SCheckpoint current;
    struct SInstance {
        std::string name;
        double x, y;
        std::string line;
    };
    std::vector<SInstance> instances;
    for (std::string line; std::getline(lines, line);) {
        if (line == "checkpoint") {
            current = SCheckpoint{};
            instances.clear();
        } else if (line == "end") {
            std::sort(instances.begin(), instances.end(), [](const SInstance& a, const SInstance& b) {
                return std::tie(a.name, a.x, a.y, a.line) < std::tie(b.name, b.x, b.y, b.line);
            });
            for (const SInstance& i : instances) current.dump += i.line + "\n";
            current.hash = Sha256Hex(current.dump);
            out.push_back(current);
        } else if (line.rfind("instance ", 0) == 0) {
            std::istringstream words(line.substr(9));
            SInstance i;
            words >> i.name >> i.x >> i.y;
            i.line = line;
            if (!presentation.count(i.name)) instances.push_back(i);
        } else {
            if (current.head.empty()) current.head = line;
            current.dump += line + "\n";
        }
    }
    return out;
}

// The line-by-line difference of two dumps, "-" expected and "+" found.
std::string Diff(const std::string& expected, const std::string& found) {
    std::multiset<std::string> a, b;
    std::istringstream ea(expected), fb(found);
    for (std::string line; std::getline(ea, line);) a.insert(line);
    for (std::string line; std::getline(fb, line);) b.insert(line);
    std::string out;
    for (const std::string& line : a)
        if (b.count(line) < a.count(line) && out.find("- " + line + "\n") == std::string::npos) out += "- " + line + "\n";
    for (const std::string& line : b)
        if (a.count(line) < b.count(line) && out.find("+ " + line + "\n") == std::string::npos) out += "+ " + line + "\n";
    return out;
}

// The first checkpoint where two runs part, with its diff; "" when they agree.
std::string FirstDifference(const std::vector<SCheckpoint>& expected, const std::vector<SCheckpoint>& found) {
    for (size_t i = 0; i < std::max(expected.size(), found.size()); ++i) {
        if (i >= expected.size()) return "an extra checkpoint: " + found[i].head;
        if (i >= found.size()) return "a missing checkpoint: " + expected[i].head;
        if (expected[i].hash != found[i].hash)
            return "checkpoint " + std::to_string(i) + " (" + expected[i].head + ") differs:\n" + Diff(expected[i].dump, found[i].dump);
    }
    return "";
}

// The last frame an input script names.
int64_t LastScriptFrame(const std::filesystem::path& script) {
    int64_t last = 0;
    std::istringstream lines(ReadText(script));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        int64_t frame = 0;
        if (words >> frame) last = std::max(last, frame);
    }
    return last;
}

class Replay : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_replay_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Runs the game program headless on the phone with fixed surroundings, a
    // fresh save area named by `save`, and the arguments; answers the exit code.
    int Run(const std::string& save, const std::vector<std::string>& arguments, std::string* log) {
        const std::filesystem::path logPath = m_folder / (save + ".log");
        std::filesystem::create_directories(m_folder / save);
        std::vector<std::string> args = {VN_GAME_PATH, "--device", "phone", "--seed", "1000"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(m_folder.c_str()) != 0) _exit(126);
            setenv("XDG_DATA_HOME", (m_folder / save).c_str(), 1);
            setenv("TZ", "UTC", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("LANG", "C.UTF-8", 1);
            execv(VN_GAME_PATH, argv.data());
            _exit(127);
        }
        int status = 0, code = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
        if (log) *log = ReadText(logPath);
        return code;
    }

    // Records a run of the script as live input, checkpoints written; answers
    // the frames it ran.
    int64_t Record(const std::string& script, std::string* log) {
        const std::filesystem::path path = std::filesystem::path(VN_REPLAY_DIR) / script;
        const int64_t frames = LastScriptFrame(path) + 600;
        EXPECT_EQ(Run("live", {"--input", path.string(), "--frames", std::to_string(frames), "--checkpoints",
                               (m_folder / "live.txt").string(), "-record", (m_folder / "run.rec").string()},
                      log),
                  0);
        return frames;
    }

    std::filesystem::path m_folder;
};

TEST_F(Replay, TheFirstMinuteOnThePhonePlaysBackToTheExpectedCheckpoints) {
    const std::set<std::string> presentation = Presentation();
    std::string liveLog, playLog;
    const int64_t frames = Record("first-minute.txt", &liveLog);
    ASSERT_EQ(std::filesystem::file_size(m_folder / "run.rec"), uint64_t(frames) * 5086);
    ASSERT_EQ(std::filesystem::file_size(m_folder / "run.rec.pos"), uint64_t(frames) * 80);
    ASSERT_EQ(Run("playback", {"--frames", std::to_string(frames), "--checkpoints", (m_folder / "played.txt").string(),
                               "-playback", (m_folder / "run.rec").string()},
                  &playLog),
              0);
    for (const std::string* log : {&liveLog, &playLog}) {
        EXPECT_EQ(log->find("ERROR"), std::string::npos) << *log;
        EXPECT_EQ(log->find("input exhausted"), std::string::npos) << *log;
    }
    const std::vector<SCheckpoint> live = ReadCheckpoints(m_folder / "live.txt", presentation);
    const std::vector<SCheckpoint> played = ReadCheckpoints(m_folder / "played.txt", presentation);
    ASSERT_GE(live.size(), 5u) << "the boot room, the menu, the play menu, the level, and every 600 frames";
    EXPECT_EQ(FirstDifference(live, played), "") << "live input and its playback part";

    const std::filesystem::path expectedDumps = std::filesystem::path(VN_REPLAY_DIR) / "expected" / "first-minute.dumps";
    const std::filesystem::path expectedHashes = std::filesystem::path(VN_REPLAY_DIR) / "expected" / "first-minute.sha256";
    std::string dumps, hashes;
    for (const SCheckpoint& c : live) {
        dumps += "checkpoint\n" + c.dump + "end\n";
        hashes += c.hash + "  " + c.head + "\n";
    }
    if (const char* update = getenv("VN_REPLAY_UPDATE"); update && std::string(update) == "1") {
        std::filesystem::create_directories(expectedDumps.parent_path());
        std::ofstream(expectedDumps) << dumps;
        std::ofstream(expectedHashes) << hashes;
        GTEST_SKIP() << "expected checkpoints rewritten in " << expectedDumps.parent_path();
    }
    ASSERT_TRUE(std::filesystem::exists(expectedDumps)) << "no expected checkpoints: run with VN_REPLAY_UPDATE=1";
    EXPECT_EQ(ReadText(expectedHashes), hashes);
    // Expected dumps are already canonical: read back with nothing left out.
    EXPECT_EQ(FirstDifference(ReadCheckpoints(expectedDumps, {}), live), "");
}

TEST_F(Replay, APlaybackRefusesToStartWithoutItsWholePositionTrack) {
    std::string log;
    const int64_t frames = Record("first-minute.txt", &log);
    const std::filesystem::path record = m_folder / "run.rec", track = m_folder / "run.rec.pos";
    // Short by one frame's positions, then missing altogether.
    std::filesystem::resize_file(track, uint64_t(frames - 1) * 80);
    EXPECT_EQ(Run("short", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
    std::filesystem::remove(track);
    EXPECT_EQ(Run("missing", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
}

TEST_F(Replay, ARecordCutShortIsReportedAtTheFirstFrameItLacks) {
    std::string log;
    const int64_t frames = Record("first-minute.txt", &log);
    const std::filesystem::path record = m_folder / "run.rec";
    std::filesystem::resize_file(record, 1000 * 5086);
    EXPECT_EQ(Run("cut", {"--frames", "1010", "-playback", record.string()}, &log), 0);
    EXPECT_NE(log.find("input exhausted at frame 1001"), std::string::npos) << log;
    EXPECT_EQ(log.find("input exhausted at frame 1002"), std::string::npos) << "reported once";
    (void)frames;
}

}  // namespace
