// Whole runs replayed: every run script beside this file (*.txt) is played by
// the game program itself headless, as live input while the runner records it,
// then from the record (with its position track). Both runs write the game's
// state at every room's first frame, every 600 frames and the last; those
// checkpoints must match each other and the expected ones committed in
// expected/ (SHA-256 of a canonical dump), and so must the room the run ends
// in, the save file it leaves and what it posted to the game service. No frame
// may meet a runtime error. The run also plays the same on an archive drawn
// with other pictures.
//
// A script's header may name the save file the run starts from:
//     # start save: FILE        (beside the script; laid as the game's save.ini)
// Adding a run is adding its script and its expected files; VN_REPLAY_UPDATE=1
// writes them (and rewrites them after an intended change: review them with it):
//     expected/NAME.sha256  the checkpoints' hashes     expected/NAME.dumps  their dumps
//     expected/NAME.end     the room the run ends in    expected/NAME.save   its save file
//     expected/NAME.posts   its post log
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordScript.h"
#include "ReplayRun.h"
#include "Shell_InputScript.h"

namespace {

using namespace replay;
namespace fs = std::filesystem;

const fs::path kScripts = VN_REPLAY_DIR;

bool Updating() {
    const char* update = getenv("VN_REPLAY_UPDATE");
    return update && std::string(update) == "1";
}

// Every run script, by name without ".txt".
std::vector<std::string> RunScripts() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(kScripts))
        if (e.is_regular_file() && e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a finished run left.
struct SRunResult {
    int code = -1;
    std::string log;
    std::vector<SCheckpoint> checkpoints;
    std::vector<std::string> errors;
    std::string save;   // canonical
    std::string posts;
};

class Replay : public testing::Test {
protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_folder = fs::temp_directory_path() / ("vn_replay_" + std::to_string(getpid()) + "_" + test);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_presentation = ReadWords(fs::path(VN_GAME_SOURCE) / "game" / "manifest" / "presentation.txt");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Runs the game program headless on the phone with fixed surroundings, in
    // a save area of its own named `name` (holding `startSave` as the game's
    // save file when given), with the arguments; answers the exit code.
    int Run(const std::string& name, const std::vector<std::string>& arguments, std::string* log,
            const std::string& startSave = "") {
        const fs::path logPath = m_folder / (name + ".log");
        fs::create_directories(m_folder / name / "game");
        if (!startSave.empty()) fs::copy_file(kScripts / startSave, m_folder / name / "game" / "save.ini");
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
            setenv("XDG_DATA_HOME", (m_folder / name).c_str(), 1);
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

    // A whole run of the script: live from the script (recorded into run.rec),
    // or played back from run.rec; `extra` adds arguments.
    SRunResult PlayRun(const std::string& script, const std::string& name, bool live, std::vector<std::string> extra = {}) {
        const std::string text = ReadText(kScripts / (script + ".txt"));
        const int64_t frames = LastScriptFrame(text) + 600;
        std::vector<std::string> args = {"--frames", std::to_string(frames), "--checkpoints", (m_folder / (name + ".txt")).string(),
                                         "--post-log", (m_folder / (name + ".posts")).string()};
        if (live) args.insert(args.end(), {"--input", (kScripts / (script + ".txt")).string(), "-record", (m_folder / "run.rec").string()});
        else args.insert(args.end(), {"-playback", (m_folder / "run.rec").string()});
        args.insert(args.end(), extra.begin(), extra.end());
        SRunResult r;
        r.code = Run(name, args, &r.log, ScriptSetting(text, "start save"));
        r.checkpoints = ReadCheckpoints(m_folder / (name + ".txt"), m_presentation, &r.errors);
        r.save = CanonicalSave(ReadText(m_folder / name / "game" / "save.ini"));
        r.posts = ReadText(m_folder / (name + ".posts"));
        return r;
    }

    // Records the script as live input into run.rec; answers the frames it ran.
    int64_t Record(const std::string& script, std::string* log) {
        const int64_t frames = LastScriptFrame(ReadText(kScripts / (script + ".txt"))) + 600;
        EXPECT_EQ(Run("live", {"--input", (kScripts / (script + ".txt")).string(), "--frames", std::to_string(frames),
                               "-record", (m_folder / "run.rec").string()},
                      log),
                  0);
        return frames;
    }

    // The run went through: exit code 0, no runtime error in any frame, input to the end.
    static void ExpectClean(const std::string& what, const SRunResult& r) {
        EXPECT_EQ(r.code, 0) << what << " ended with " << r.code << ":\n" << r.log;
        std::string errors;
        for (const std::string& e : r.errors) errors += e + "\n";
        EXPECT_EQ(errors, "") << what << " met runtime errors";
        EXPECT_EQ(r.log.find("input exhausted"), std::string::npos) << what << ":\n" << r.log;
        EXPECT_FALSE(r.checkpoints.empty()) << what << " wrote no checkpoint:\n" << r.log;
    }

    fs::path m_folder;
    std::set<std::string> m_presentation;
};

class ReplayRun : public Replay, public testing::WithParamInterface<std::string> {};

// What a script leaves held at its end ("" when everything is released): a
// run must not end with a finger or key down, or its record's last frame would
// hold it for whatever plays after.
std::string HeldAtTheEnd(const std::string& text) {
    std::vector<SShellScriptEvent> events;
    std::string error;
    if (!InputScript_Parse(text, &events, &error)) return "the script does not parse: " + error;
    std::set<std::pair<int, int32_t>> held;
    for (const SShellScriptEvent& e : events) {
        if (e.kind == SShellScriptEvent::Report) continue;
        if (e.down) held.insert({int(e.kind), e.code});
        else held.erase({int(e.kind), e.code});
    }
    std::string out;
    for (const auto& [kind, code] : held)
        out += std::string(kind == SShellScriptEvent::Finger ? "finger " : kind == SShellScriptEvent::Key ? "key " : "pad ") +
               std::to_string(code) + " is held at the end\n";
    return out;
}

TEST_P(ReplayRun, PlaysLiveAndBackToTheExpectedRun) {
    const std::string script = GetParam();
    EXPECT_EQ(HeldAtTheEnd(ReadText(kScripts / (script + ".txt"))), "");
    const SRunResult live = PlayRun(script, "live", true);
    ExpectClean("the live run", live);
    const int64_t frames = LastScriptFrame(ReadText(kScripts / (script + ".txt"))) + 600;
    ASSERT_EQ(fs::file_size(m_folder / "run.rec"), uint64_t(frames) * 5086);
    ASSERT_EQ(fs::file_size(m_folder / "run.rec.pos"), uint64_t(frames) * 80);

    const fs::path expected = kScripts / "expected";
    const SCheckpoint& last = live.checkpoints.back();
    if (Updating()) {
        fs::create_directories(expected);
        std::ofstream(expected / (script + ".dumps")) << DumpsText(live.checkpoints);
        std::ofstream(expected / (script + ".sha256")) << HashesText(live.checkpoints);
        std::ofstream(expected / (script + ".end")) << "room " << last.Room() << "\n";
        std::ofstream(expected / (script + ".save")) << live.save;
        std::ofstream(expected / (script + ".posts")) << live.posts;
    }

    const SRunResult played = PlayRun(script, "played", false);
    ExpectClean("the playback", played);
    EXPECT_EQ(FirstDifference(live.checkpoints, played.checkpoints), "") << "live input and its playback part";
    EXPECT_EQ(played.save, live.save) << "the playback's save file:\n" << Diff(live.save, played.save);
    EXPECT_EQ(played.posts, live.posts) << "the playback's post log:\n" << Diff(live.posts, played.posts);
    if (Updating()) GTEST_SKIP() << "expected run rewritten in " << expected;

    ASSERT_TRUE(fs::exists(expected / (script + ".dumps"))) << "no expected run for " << script << ": run with VN_REPLAY_UPDATE=1";
    // Expected dumps are already canonical: read back with nothing left out.
    EXPECT_EQ(FirstDifference(ReadCheckpoints(expected / (script + ".dumps"), {}), live.checkpoints), "");
    EXPECT_EQ(ReadText(expected / (script + ".sha256")), HashesText(live.checkpoints));
    EXPECT_EQ(ReadText(expected / (script + ".end")), "room " + last.Room() + "\n") << "the room the run ends in";
    const std::string save = ReadText(expected / (script + ".save"));
    EXPECT_EQ(live.save, save) << "the save file, - expected + found:\n" << Diff(save, live.save);
    const std::string posts = ReadText(expected / (script + ".posts"));
    EXPECT_EQ(live.posts, posts) << "the post log, - expected + found:\n" << Diff(posts, live.posts);
}

// Pictures never reach play: the same run on an archive whose every picture
// is drawn differently (same manifest) gives the same checkpoints.
TEST_P(ReplayRun, PlaysTheSameRunOnOtherPictures) {
    const std::string script = GetParam();
    if (Updating()) GTEST_SKIP() << "the expected run is being rewritten";
    const fs::path generated = m_folder / "generated", bundle = m_folder / "bundle" / "games";
    fs::create_directories(generated);
    fs::create_directories(bundle);
    const std::string command = std::string(VN_GAMEGEN_PATH) + " --pictures other " VN_GAME_SOURCE "/game/manifest " VN_GAME_SOURCE
                                " " VN_GAME_DIR "/music " + generated.string() + " > " + (m_folder / "gamegen.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(m_folder / "gamegen.log");
    for (const fs::directory_entry& e : fs::directory_iterator(generated))
        if (e.path().extension() == ".ios" || e.path().extension() == ".dat" || e.path().filename() == "language.ini")
            fs::copy_file(e.path(), bundle / e.path().filename());
    ASSERT_NE(ReadText(bundle / "game.ios"), ReadText(fs::path(VN_GAME_DIR) / "game.ios")) << "the pictures are not other";

    const SRunResult other = PlayRun(script, "other", true, {"--archive-file", "--bundle", (m_folder / "bundle").string(), "-game", (bundle / "game.ios").string()});
    ExpectClean("the run on other pictures", other);
    const fs::path expected = kScripts / "expected" / (script + ".dumps");
    ASSERT_TRUE(fs::exists(expected)) << "no expected run for " << script << ": run with VN_REPLAY_UPDATE=1";
    EXPECT_EQ(FirstDifference(ReadCheckpoints(expected, {}), other.checkpoints), "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReplayRun, testing::ValuesIn(RunScripts()), [](const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(ReplayScripts, AScriptEndingWithAFingerOrKeyDownIsCaught) {
    const struct {
        const char* script;
        const char* held;
    } cases[] = {
        {"10 finger 0 1 2 down\n20 finger 0 1 2 up\n30 key z down\n31 key z up\n", ""},
        {"10 finger 0 1 2 down\n12 finger 0 5 5 down\n", "finger 0 is held at the end\n"},  // moved, never lifted
        {"10 finger 1 1 2 down\n11 finger 0 1 2 up\n12 report x\n", "finger 1 is held at the end\n"},
        {"10 key space down\n", "key 32 is held at the end\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(HeldAtTheEnd(c.script), c.held) << c.script;
}

TEST_F(Replay, APlaybackRefusesToStartWithoutItsWholePositionTrack) {
    std::string log;
    const int64_t frames = Record("first-minute", &log);
    const fs::path record = m_folder / "run.rec", track = m_folder / "run.rec.pos";
    // Short by one frame's positions, then missing altogether.
    fs::resize_file(track, uint64_t(frames - 1) * 80);
    EXPECT_EQ(Run("short", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
    fs::remove(track);
    EXPECT_EQ(Run("missing", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
}

TEST_F(Replay, ARecordCutShortIsReportedAtTheFirstFrameItLacks) {
    std::string log;
    Record("first-minute", &log);
    const fs::path record = m_folder / "run.rec";
    fs::resize_file(record, 1000 * 5086);
    EXPECT_EQ(Run("cut", {"--frames", "1010", "-playback", record.string()}, &log), 0);
    EXPECT_NE(log.find("input exhausted at frame 1001"), std::string::npos) << log;
    EXPECT_EQ(log.find("input exhausted at frame 1002"), std::string::npos) << "reported once";
}

// A script played into a record and its track, and turned back into a script,
// gives the same events: every finger and key at its frame and position.
TEST_F(Replay, ARecordTurnsBackIntoTheScriptItWasPlayedFrom) {
    std::string log;
    Record("first-minute", &log);
    std::string back, error;
    ASSERT_TRUE(replayscript::RecordToScript((m_folder / "run.rec").string(), 2.0, &back, &error)) << error;
    // A finger moved while held, a key, and two fingers at once, on top of the
    // first minute's taps. The record knows devices, not fingers: a touch takes
    // the first free device, so scripts number their fingers the same way.
    const std::string extra =
        "10 finger 0 30 200 down\n12 finger 0 40 210 down\n16 finger 1 120 260 down\n18 finger 0 40 210 up\n"
        "20 key z down\n21 key z up\n22 finger 1 120 260 up\n24 finger 0 100 100 down\n24 key space down\n"
        "25 finger 0 100 100 up\n25 key space up\n";
    const fs::path more = m_folder / "more.txt";
    std::ofstream(more) << extra;
    ASSERT_EQ(Run("more", {"--input", more.string(), "--frames", "30", "-record", (m_folder / "more.rec").string()}, &log), 0) << log;
    std::string moreBack;
    ASSERT_TRUE(replayscript::RecordToScript((m_folder / "more.rec").string(), 2.0, &moreBack, &error)) << error;

    const auto events = [](const std::string& text) {
        std::vector<SShellScriptEvent> parsed;
        std::string error;
        EXPECT_TRUE(InputScript_Parse(text, &parsed, &error)) << error;
        std::vector<std::string> out;
        for (const SShellScriptEvent& e : parsed) {
            if (e.kind == SShellScriptEvent::Report) continue;
            char line[128];
            snprintf(line, sizeof line, "%lld %d %d %.2f %.2f %d", static_cast<long long>(e.frame), int(e.kind), e.code,
                     double(e.x), double(e.y), int(e.down));
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());  // the order within a frame is not kept
        return out;
    };
    EXPECT_EQ(events(back), events(ReadText(kScripts / "first-minute.txt")));
    EXPECT_EQ(events(moreBack), events(extra));
    EXPECT_FALSE(replayscript::RecordToScript((m_folder / "absent.rec").string(), 2.0, &back, &error));
    fs::remove(m_folder / "more.rec.pos");
    EXPECT_FALSE(replayscript::RecordToScript((m_folder / "more.rec").string(), 2.0, &back, &error));
    EXPECT_NE(error.find("position track"), std::string::npos) << error;
}

}  // namespace
