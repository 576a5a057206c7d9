// Whole runs replayed: every run script beside this file (*.txt) is played by
// the game program itself headless, as live input while the runner records it
// (on an archive drawn with other pictures), then from the record with its
// position track (on the game's own archive). Both runs write the game's state
// at every room's first frame, every 600 frames and the last; those
// checkpoints must match each other and the expected ones committed in
// expected/ (SHA-256 of a canonical dump), and so must the room the run ends
// in, the save file it leaves and what it posted to the game service. No frame
// may meet a runtime error. A run recorded by hand in the desktop shell's
// recording mode, on a virtual display, replays headless the same.
//
// A script's header may name the save file the run starts from, and for a
// long run the frames drawn and the frames whose pictures are checked:
//     # start save: FILE        (beside the script; laid as the game's save.ini)
//     # drawn frames: A-B,C-D   (the others play without drawing: play never
//                               depends on pictures, and llvmpipe's drawing is
//                               most of a frame's cost)
//     # pictures: N,M           (frames of the playback whose pictures must be
//                               the expected ones: drawing still has to be right)
// Adding a run is adding its script and its expected files; VN_REPLAY_UPDATE=1
// writes them (and rewrites them after an intended change: review them with it):
//     expected/NAME.sha256  the checkpoints' hashes     expected/NAME.dumps  their dumps
//     expected/NAME.end     the room the run ends in    expected/NAME.save   its save file
//     expected/NAME.posts   its post log           expected/NAME.pictures  the pictures' hashes
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RecordScript.h"
#include "ReplayRun.h"
#include "Shell_InputScript.h"
#include "Shell_Recording.h"
#include "VirtualDisplay.h"

namespace {

using namespace replay;
namespace fs = std::filesystem;

const fs::path kScripts = VN_REPLAY_DIR;

bool Updating() {
    const char* update = getenv("VN_REPLAY_UPDATE");
    return update && std::string(update) == "1";
}

// The run scripts, by name without ".txt": those that play longer than
// kLongRun frames (`longRuns` true) or the others. The long ones are their own
// instantiation, so the sanitized build can leave them out by label.
constexpr int64_t kLongRun = 6000;
std::vector<std::string> RunScripts(bool longRuns) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(kScripts))
        if (e.is_regular_file() && e.path().extension() == ".txt" && (LastScriptFrame(ReadText(e.path())) > kLongRun) == longRuns)
            names.push_back(e.path().stem().string());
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
        return Finish(Start(name, arguments, startSave), name, log);
    }

    // The save area `name` made (holding `startSave` when given) and the
    // game program's command line: the phone, seed 1000, the arguments.
    std::vector<std::string> Prepare(const std::string& name, const std::vector<std::string>& arguments, const std::string& startSave) {
        fs::create_directories(m_folder / name / "game");
        if (!startSave.empty()) fs::copy_file(kScripts / startSave, m_folder / name / "game" / "save.ini");
        std::vector<std::string> words = {VN_GAME_PATH, "--device", "phone", "--seed", "1000"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
    // The words as exec takes them, made before the fork: the child only execs.
    static std::vector<char*> Argv(std::vector<std::string>& words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        return argv;
    }

    // Run's first half: starts the game program without waiting for it, with
    // `display` (an X display's name) when it opens a window; answers its id.
    pid_t Start(const std::string& name, const std::vector<std::string>& arguments, const std::string& startSave = "",
                const std::string& display = "") {
        const fs::path logPath = m_folder / (name + ".log");
        std::vector<std::string> words = Prepare(name, arguments, startSave);
        std::vector<char*> argv = Argv(words);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            StartInChild(name, argv, display);
        }
        return pid;
    }

    // In the child of a fork, with its output in place: runs the game program
    // from the test's folder, its save area `name`. Never returns.
    [[noreturn]] void StartInChild(const std::string& name, std::vector<char*>& argv, const std::string& display = "") {
        if (chdir(m_folder.c_str()) != 0) _exit(126);
        setenv("XDG_DATA_HOME", (m_folder / name).c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANG", "C.UTF-8", 1);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
        execv(VN_GAME_PATH, argv.data());
        _exit(127);
    }

    // Run on a disk with room for only `room` bytes in any file (as a full
    // file system: a write past it fails with "File too large"); the output
    // comes through a pipe, which the limit does not touch.
    int RunOnAFullDisk(const std::string& name, const std::vector<std::string>& arguments, rlim_t room, std::string* log,
                       const std::string& startSave = "") {
        std::vector<std::string> words = Prepare(name, arguments, startSave);
        std::vector<char*> argv = Argv(words);
        int out[2];
        if (pipe(out) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(out[0]);
            dup2(out[1], 1);
            dup2(out[1], 2);
            signal(SIGXFSZ, SIG_IGN);  // kept across exec: a write past the room fails instead
            struct rlimit limit = {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = room;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
            StartInChild(name, argv);
        }
        close(out[1]);
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;)
            if (n > 0) text.append(chunk, size_t(n));
            else if (errno != EINTR) break;
        close(out[0]);
        int status = 0, code = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
        if (log) *log = text;
        return code;
    }

    // Run's second half: waits for the program; answers its exit code (-1
    // when it did not exit by itself).
    int Finish(pid_t pid, const std::string& name, std::string* log) {
        int status = 0, code = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
        if (log) *log = ReadText(m_folder / (name + ".log"));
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

    // Records the script as live input into run.rec for `frames` frames (0: as
    // a run plays it, 600 past its last event); answers the frames it ran.
    int64_t Record(const std::string& script, std::string* log, int64_t frames = 0) {
        if (frames == 0) frames = LastScriptFrame(ReadText(kScripts / (script + ".txt"))) + 600;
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

// The run played twice, each on its own archive: live from the script (the
// runner recording it) on an archive whose every picture is drawn differently
// (same manifest), then that record played back on the game's own archive.
// Both must match each other and the expected run, which proves at once that
// feeding the script live and playing its record back reach the same states
// and that pictures never reach play. (A third play, live on the game's own
// archive, would add nothing these two do not show, and the main run is long.)
// A script's finger and key events of frames `first` to `last` as comparable
// lines, sorted: a record does not keep the order within a frame.
std::vector<std::string> EventLines(const std::string& text, int64_t first = 0, int64_t last = INT64_MAX) {
    std::vector<SShellScriptEvent> parsed;
    std::string error;
    EXPECT_TRUE(InputScript_Parse(text, &parsed, &error)) << error;
    std::vector<std::string> out;
    for (const SShellScriptEvent& e : parsed) {
        if (e.kind == SShellScriptEvent::Report || e.frame < first || e.frame > last) continue;
        char line[128];
        snprintf(line, sizeof line, "%lld %d %d %.2f %.2f %d", static_cast<long long>(e.frame), int(e.kind), e.code, double(e.x),
                 double(e.y), int(e.down));
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The --draw-frames arguments of a script's "drawn frames" (none: every frame drawn).
std::vector<std::string> DrawnFrames(const std::string& text) {
    const std::string drawn = ScriptSetting(text, "drawn frames");
    if (drawn.empty()) return {};
    return {"--draw-frames", drawn};
}

// The frames of a script's "pictures".
std::vector<int64_t> PictureFrames(const std::string& text) {
    std::vector<int64_t> frames;
    std::istringstream list(ScriptSetting(text, "pictures"));
    for (std::string frame; std::getline(list, frame, ',');) frames.push_back(std::stoll(frame));
    return frames;
}

TEST_P(ReplayRun, PlaysLiveOnOtherPicturesAndBackOnTheGamesOwnToTheExpectedRun) {
    const std::string script = GetParam();
    const std::string text = ReadText(kScripts / (script + ".txt"));
    EXPECT_EQ(HeldAtTheEnd(text), "");
    const std::vector<std::string> drawn = DrawnFrames(text);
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

    std::vector<std::string> liveExtra = {"--archive-file", "--bundle", (m_folder / "bundle").string(), "-game", (bundle / "game.ios").string()};
    liveExtra.insert(liveExtra.end(), drawn.begin(), drawn.end());
    const SRunResult live = PlayRun(script, "live", true, liveExtra);
    ExpectClean("the live run on other pictures", live);
    const int64_t frames = LastScriptFrame(ReadText(kScripts / (script + ".txt"))) + 600;
    ASSERT_EQ(fs::file_size(m_folder / "run.rec"), uint64_t(frames) * 5086);
    ASSERT_EQ(fs::file_size(m_folder / "run.rec.pos"), uint64_t(frames) * 80);

    // The playback writes the pictures of the frames the script names.
    std::vector<std::string> playedExtra = drawn;
    const std::vector<int64_t> pictureFrames = PictureFrames(text);
    const auto picture = [&](int64_t frame) { return m_folder / ("frame" + std::to_string(frame) + ".png"); };
    for (int64_t frame : pictureFrames) playedExtra.insert(playedExtra.end(), {"--frame-png", std::to_string(frame), picture(frame).string()});
    const SRunResult played = PlayRun(script, "played", false, playedExtra);
    std::string pictures;
    for (int64_t frame : pictureFrames) {
        const std::string png = ReadText(picture(frame));
        EXPECT_FALSE(png.empty()) << "no picture of frame " << frame << ":\n" << played.log;
        pictures += std::to_string(frame) + " " + Sha256Hex(png) + "\n";
    }
    ExpectClean("the playback", played);
    EXPECT_EQ(FirstDifference(live.checkpoints, played.checkpoints), "") << "live input on other pictures and its playback part";
    EXPECT_EQ(played.save, live.save) << "the playback's save file:\n" << Diff(live.save, played.save);
    EXPECT_EQ(played.posts, live.posts) << "the playback's post log:\n" << Diff(live.posts, played.posts);

    // The expected run is the one on the game's own archive.
    const fs::path expected = kScripts / "expected";
    const SCheckpoint& last = played.checkpoints.back();
    if (Updating()) {
        fs::create_directories(expected);
        std::ofstream(expected / (script + ".dumps")) << DumpsText(played.checkpoints);
        std::ofstream(expected / (script + ".sha256")) << HashesText(played.checkpoints);
        std::ofstream(expected / (script + ".end")) << "room " << last.Room() << "\n";
        std::ofstream(expected / (script + ".save")) << played.save;
        std::ofstream(expected / (script + ".posts")) << played.posts;
        if (!pictures.empty()) std::ofstream(expected / (script + ".pictures")) << pictures;
        GTEST_SKIP() << "expected run rewritten in " << expected;
    }

    ASSERT_TRUE(fs::exists(expected / (script + ".dumps"))) << "no expected run for " << script << ": run with VN_REPLAY_UPDATE=1";
    // Expected dumps are already canonical: read back with nothing left out.
    const std::vector<SCheckpoint> expectedRun = ReadCheckpoints(expected / (script + ".dumps"), {});
    EXPECT_EQ(FirstDifference(expectedRun, played.checkpoints), "") << "the playback";
    EXPECT_EQ(FirstDifference(expectedRun, live.checkpoints), "") << "the live run on other pictures";
    EXPECT_EQ(ReadText(expected / (script + ".sha256")), HashesText(played.checkpoints));
    EXPECT_EQ(ReadText(expected / (script + ".end")), "room " + last.Room() + "\n") << "the room the run ends in";
    const std::string save = ReadText(expected / (script + ".save"));
    EXPECT_EQ(played.save, save) << "the save file, - expected + found:\n" << Diff(save, played.save);
    const std::string posts = ReadText(expected / (script + ".posts"));
    EXPECT_EQ(played.posts, posts) << "the post log, - expected + found:\n" << Diff(posts, played.posts);
    if (!pictureFrames.empty()) {
        EXPECT_EQ(pictures, ReadText(expected / (script + ".pictures"))) << "the playback's pictures (frame, SHA-256 of its PNG)";
    }
}

std::string RunName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
INSTANTIATE_TEST_SUITE_P(Scripts, ReplayRun, testing::ValuesIn(RunScripts(false)), RunName);
INSTANTIATE_TEST_SUITE_P(LongScripts, ReplayRun, testing::ValuesIn(RunScripts(true)), RunName);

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

// (A record of a few seconds shows these as well as a whole run's would.)
TEST_F(Replay, APlaybackRefusesToStartWithoutItsWholePositionTrack) {
    std::string log;
    const int64_t frames = Record("first-minute", &log, 120);
    const fs::path record = m_folder / "run.rec", track = m_folder / "run.rec.pos";
    // Short by one frame's positions, then missing altogether.
    fs::resize_file(track, uint64_t(frames - 1) * 80);
    EXPECT_EQ(Run("short", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
    fs::remove(track);
    EXPECT_EQ(Run("missing", {"--frames", "10", "-playback", record.string()}, &log), 2);
    EXPECT_NE(log.find("needs its position track"), std::string::npos) << log;
}

// The run's own output on a full disk. The files written as the run goes
// (the checkpoints, the recording and its position track) keep the whole
// checkpoints and records they got before the disk filled, no piece cut
// short, and each says once, with its path and the system's reason, that it
// could not be written; the post log, written whole at the end, stays as it
// was. Either way the run does not end as a success. The run
// is the short one from a save of 950 gems, whose player dies by frame 2300
// and posts two scores.
TEST_F(Replay, OutputThatCannotBeWrittenIsSaidAndTheRunDoesNotSucceed) {
    const std::string script = (kScripts / "gem-goal-death.txt").string();
    const std::vector<std::string> play = {"--frames", "2400", "--draw-frames", "1-1", "--input", script};
    const rlim_t room = 4;
    const std::string tooLarge = strerror(EFBIG);
    struct SFile {
        const char* what;  // as the console names it
        std::string name;
    };
    const struct {
        const char* output;
        std::vector<std::string> options;
        std::vector<SFile> files;
        bool whole;  // written whole at the end: left as it was
    } cases[] = {
        {"checkpoints", {"--checkpoints", "cp.txt"}, {{"checkpoints", "cp.txt"}}, false},
        {"post log", {"--post-log", "posts.txt"}, {{"post log", "posts.txt"}}, true},
        {"recording", {"-record", "run.rec"}, {{"input recording", "run.rec"}, {"input recording's position track", "run.rec.pos"}}, false},
    };
    // With room on the disk the same run writes them all and succeeds, and
    // the post log holds the two scores.
    {
        std::vector<std::string> all = play;
        for (const auto& c : cases) all.insert(all.end(), c.options.begin(), c.options.end());
        std::string log;
        EXPECT_EQ(Run("roomy", all, &log, "gems-950.ini"), 0) << log;
        EXPECT_EQ(log.find("could not write"), std::string::npos) << log;
        EXPECT_EQ(ReadText(m_folder / "posts.txt"), "score gemsSingleRun 52\nscore longestCombo 2\n");
        EXPECT_GT(fs::file_size(m_folder / "cp.txt"), room);
        EXPECT_EQ(fs::file_size(m_folder / "run.rec"), 2400u * 5086);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string old = std::string("an earlier run's ") + c.output + "\n";
        for (const SFile& f : c.files) std::ofstream(m_folder / f.name, std::ios::binary) << old;
        std::vector<std::string> arguments = play;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string log;
        const int code = RunOnAFullDisk(std::string("full_") + c.files[0].name, arguments, room, &log, "gems-950.ini");
        EXPECT_NE(code, 0) << log;
        EXPECT_NE(code, -1) << "the run ended by itself\n" << log;
        EXPECT_NE(log.find("game service: score gemsSingleRun 52"), std::string::npos) << "the run played to its posts\n" << log;
        for (const SFile& f : c.files) {
            SCOPED_TRACE(f.name);
            const std::string said = std::string(f.what) + ": could not write " + f.name + ": " + tooLarge + "\n";
            const size_t at = log.find(said);
            EXPECT_NE(at, std::string::npos) << "no line saying " << said << "in:\n" << log;
            EXPECT_TRUE(at == std::string::npos || log.find(said, at + 1) == std::string::npos) << "said more than once";
            // Not even the first checkpoint or record fits: nothing of it is kept.
            EXPECT_EQ(ReadText(m_folder / f.name), c.whole ? old : "");
        }
    }
}

TEST_F(Replay, ARecordCutShortIsReportedAtTheFirstFrameItLacks) {
    std::string log;
    Record("first-minute", &log, 120);
    const fs::path record = m_folder / "run.rec";
    fs::resize_file(record, 100 * 5086);
    EXPECT_EQ(Run("cut", {"--frames", "110", "-playback", record.string()}, &log), 0);
    EXPECT_NE(log.find("input exhausted at frame 101"), std::string::npos) << log;
    EXPECT_EQ(log.find("input exhausted at frame 102"), std::string::npos) << "reported once";
}

// A script played into a record and its track, and turned back into a script,
// gives the same events: every finger and key at its frame and position.
TEST_F(Replay, ARecordTurnsBackIntoTheScriptItWasPlayedFrom) {
    std::string log;
    // Up to the frame after the script's last event: every event is in it.
    Record("first-minute", &log, LastScriptFrame(ReadText(kScripts / "first-minute.txt")) + 1);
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

    EXPECT_EQ(EventLines(back), EventLines(ReadText(kScripts / "first-minute.txt")));
    EXPECT_EQ(EventLines(moreBack), EventLines(extra));
    EXPECT_FALSE(replayscript::RecordToScript((m_folder / "absent.rec").string(), 2.0, &back, &error));
    fs::remove(m_folder / "more.rec.pos");
    EXPECT_FALSE(replayscript::RecordToScript((m_folder / "more.rec").string(), 2.0, &back, &error));
    EXPECT_NE(error.find("position track"), std::string::npos) << error;
}

// The program's path when it is on PATH, "" otherwise.
std::string OnPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return (fs::path(folder) / program).string();
    return "";
}

// Runs xdotool on the display (cut off after 20 s); answers the first line it prints.
std::string XDoTool(const std::string& display, const std::string& arguments) {
    const std::string command = "DISPLAY=" + display + " timeout 20 xdotool " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return "";
    char line[256] = "";
    if (!fgets(line, sizeof line, out)) line[0] = 0;
    while (fgetc(out) != EOF) {
    }
    pclose(out);
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

int64_t Frame(const SCheckpoint& checkpoint) { return std::stoll(checkpoint.head.substr(checkpoint.head.find(' ') + 1)); }

std::vector<SCheckpoint> UpToFrame(std::vector<SCheckpoint> checkpoints, int64_t last) {
    checkpoints.erase(std::remove_if(checkpoints.begin(), checkpoints.end(), [&](const SCheckpoint& c) { return Frame(c) > last; }),
                      checkpoints.end());
    return checkpoints;
}

// The desktop shell's recording mode as a person records with it: the game in
// a window on a virtual display, the first minute's script feeding frames 1 to
// K, then the keyboard (the arrows and space pressed in turns by xdotool, as a
// keyboard would) for ten seconds at the display's pace. The record it leaves
// replays headless to the same checkpoints and save file; its first K frames
// are the script's, the rest hold the three fingers at their points of the
// left, right and jump zones; and up to frame K the run is the expected first
// minute's.
TEST_F(Replay, AHandRecordingInTheDesktopShellReplaysHeadlessTheSame) {
    for (const char* program : {"Xvfb", "xdotool"})
        if (OnPath(program).empty())
            GTEST_SKIP() << "no " << program << " on this machine: the recording mode needs a virtual display and keys pressed on it";
    VirtualDisplay display("640x1200x24");
    std::string error;
    constexpr int64_t kContinue = 700, kFrames = kContinue + 600;
    const fs::path script = kScripts / "first-minute.txt", record = m_folder / "hand.rec";
    pid_t game = -1;
    const auto running = [&] {
        siginfo_t info{};
        return waitid(P_PID, id_t(game), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    std::string window, log;
    // A display server that took the test's connection can still turn the
    // game's first one away on a loaded machine (SDL: "x11 not available"):
    // that start is tried again on a new display, up to three times in all.
    for (int start = 1; start <= 3 && window.empty(); ++start) {
        ASSERT_TRUE(display.Open(&error)) << error;
        game = Start("recording",
                     {"--recording", "--continue", std::to_string(kContinue), "--input", script.string(), "--frames", std::to_string(kFrames),
                      "-record", record.string(), "--checkpoints", (m_folder / "recording.txt").string()},
                     "", display.Name());
        ASSERT_GT(game, 0);
        for (int tries = 0; tries < 600 && window.empty() && running(); ++tries) {
            window = XDoTool(display.Name(), "search --onlyvisible --pid " + std::to_string(game));
            if (window.empty()) usleep(100000);
        }
        if (!window.empty()) break;
        kill(game, SIGKILL);
        Finish(game, "recording", &log);
        if (start == 3 || log.find("could not open its display") == std::string::npos)
            FAIL() << "the recording mode showed no window:\n" << log;
        fs::remove_all(m_folder / "recording");
    }
    XDoTool(display.Name(), "windowfocus --sync " + window);
    // Keys in turns until the run ends; those before frame K + 1 are not taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (running() && std::chrono::steady_clock::now() < deadline)
        XDoTool(display.Name(),
                "keydown Right sleep 0.4 keyup Right keydown space sleep 0.1 keyup space keydown Left sleep 0.3 keyup Left sleep 0.2");
    if (running()) kill(game, SIGKILL);
    ASSERT_EQ(Finish(game, "recording", &log), 0) << log;
    std::vector<std::string> errors;
    const std::vector<SCheckpoint> recorded = ReadCheckpoints(m_folder / "recording.txt", m_presentation, &errors);
    EXPECT_TRUE(errors.empty()) << "the recording met runtime errors, the first: " << errors.front();
    ASSERT_FALSE(recorded.empty()) << log;
    ASSERT_EQ(fs::file_size(record), uint64_t(kFrames) * 5086);

    // What the record holds: the script, then the three key fingers.
    std::string back;
    ASSERT_TRUE(replayscript::RecordToScript(record.string(), 2.0, &back, &error)) << error;
    EXPECT_EQ(EventLines(back, 0, kContinue), EventLines(ReadText(script), 0, kContinue)) << "the script's part";
    std::vector<SShellScriptEvent> events;
    ASSERT_TRUE(InputScript_Parse(back, &events, &error)) << error;
    std::string strays;
    std::set<int> pressed;
    for (const SShellScriptEvent& e : events) {
        if (e.frame <= kContinue || e.kind == SShellScriptEvent::Report) continue;
        int zone = 0;
        while (zone < 3 && !(e.kind == SShellScriptEvent::Finger && e.x == kRecordingFingerGui[zone][0] && e.y == kRecordingFingerGui[zone][1]))
            ++zone;
        if (zone == 3) strays += "frame " + std::to_string(e.frame) + " holds something no key gives\n";
        else if (e.down) pressed.insert(zone);
    }
    EXPECT_EQ(strays, "") << back;
    EXPECT_EQ(pressed, (std::set<int>{0, 1, 2})) << "the keys' fingers did not all reach the run:\n" << back;

    // Headless, from the record and its position track.
    std::vector<std::string> playedErrors;
    EXPECT_EQ(Run("played", {"--frames", std::to_string(kFrames), "-playback", record.string(), "--checkpoints",
                             (m_folder / "played.txt").string()},
                  &log),
              0)
        << log;
    const std::vector<SCheckpoint> played = ReadCheckpoints(m_folder / "played.txt", m_presentation, &playedErrors);
    EXPECT_TRUE(playedErrors.empty()) << "the replay met runtime errors, the first: " << playedErrors.front();
    EXPECT_EQ(FirstDifference(recorded, played), "") << "the recording and its headless replay part";
    const std::string recordedSave = CanonicalSave(ReadText(m_folder / "recording" / "game" / "save.ini"));
    const std::string playedSave = CanonicalSave(ReadText(m_folder / "played" / "game" / "save.ini"));
    EXPECT_EQ(playedSave, recordedSave) << Diff(recordedSave, playedSave);

    const std::vector<SCheckpoint> firstMinute = ReadCheckpoints(kScripts / "expected" / "first-minute.dumps", {});
    EXPECT_EQ(FirstDifference(UpToFrame(firstMinute, kContinue), UpToFrame(recorded, kContinue)), "")
        << "the script's frames of the recording and the expected first minute";
}

}  // namespace
