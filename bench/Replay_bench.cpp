// The main recorded run (tests/replay/whole-run.txt, else the first minute)
// played by the game program headless on two cores, every frame stepped and
// drawn on llvmpipe (the counts, slides and the ending advance in Draw events).
//
// BM_ReplayMainRunOnTwoCores: the rasteriser draws on the thread that calls GL
// (with threads of its own it can free a fence a thread is still unlocking),
// so the two cores play the run as two programs, one on each. The first steps
// and draws the run's first part. The second steps that part without putting
// pixels anywhere (play never depends on pictures), draws a lead-in of ten
// seconds so the work surfaces hold what they would, and steps and draws the
// rest. Every frame of the run is drawn by one of them. The two
// programs' checkpoints must agree, and the frames whose pictures the replay
// tests know must come out with those pictures. Good: above 250 frames per
// second.
// BM_ReplayMainRunOneProgramTwoThreads: one program drawing with the
// rasteriser's own two threads, for comparison only.
// Each program starts afresh (its own process and save area), and the run's
// checkpoints must be the replay tests' expected ones (tests/replay/expected),
// so the figures are those of that run and no other.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/replay/ReplayRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kLeadIn = 600;  // frames drawn before the second program's part
// Where the first program stops: the later part holds the boss fight and
// draws more per frame, so the first takes more of the frames.
constexpr int64_t kFirstPartPercent = 58;

fs::path Scripts() { return fs::path(VN_GAME_SOURCE) / "tests" / "replay"; }

std::string MainRunName() { return fs::exists(Scripts() / "whole-run.txt") ? "whole-run" : "first-minute"; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int64_t LastFrame(const fs::path& script) {
    std::ifstream in(script);
    int64_t last = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        int64_t frame = 0;
        if (words >> frame) last = std::max(last, frame);
    }
    return last;
}

// The pictures the replay tests expect: frame -> SHA-256 of its PNG.
std::map<int64_t, std::string> ExpectedPictures(const std::string& run) {
    std::map<int64_t, std::string> pictures;
    std::ifstream in(Scripts() / "expected" / (run + ".pictures"));
    int64_t frame = 0;
    std::string hash;
    while (in >> frame >> hash) pictures[frame] = hash;
    return pictures;
}

// Starts the game program on the run in `folder`, on the `cpu`-th processor
// this process may use (with `threads` rasteriser threads); answers its id.
pid_t Start(int cpu, int threads, const fs::path& folder, const std::vector<std::string>& extra) {
    fs::create_directories(folder);
    std::vector<std::string> args = {VN_GAME_PATH, "--device", "phone", "--seed", "1000", "--input",
                                     (Scripts() / (MainRunName() + ".txt")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t allowed, chosen;
        CPU_ZERO(&chosen);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            int seen = 0;
            for (int c = 0; c < CPU_SETSIZE; ++c) {
                if (!CPU_ISSET(c, &allowed)) continue;
                if (cpu < 0 ? seen < 2 : seen == cpu) CPU_SET(c, &chosen);
                ++seen;
            }
            sched_setaffinity(0, sizeof chosen, &chosen);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(VN_GAME_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

bool Finished(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A checkpoints file cut into its checkpoints.
std::vector<std::string> Checkpoints(const fs::path& path) {
    std::vector<std::string> all;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) {
        if (line == "checkpoint" || all.empty()) all.emplace_back();
        all.back() += line + "\n";
    }
    return all;
}

// What a program's checkpoints get wrong against the expected run, or "".
std::string AgainstExpected(const fs::path& checkpoints, const std::string& run) {
    return replay::AgainstExpectedRun(checkpoints, Scripts() / "expected" / (run + ".dumps"),
                                      fs::path(VN_GAME_SOURCE) / "game" / "manifest" / "presentation.txt");
}

// What the two parts got wrong, or empty: the first part's checkpoints (its
// last, written as it stopped, aside) must be the second's first ones, and each
// known picture must be the expected one.
std::string Disagreement(const fs::path& first, const fs::path& second, const std::map<int64_t, fs::path>& shots,
                         const std::map<int64_t, std::string>& expected) {
    const std::vector<std::string> a = Checkpoints(first / "checkpoints.txt"), b = Checkpoints(second / "checkpoints.txt");
    if (a.size() < 2 || b.size() < a.size()) return "a part wrote too few checkpoints";
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] != b[i]) return "the parts' checkpoint " + std::to_string(i) + " differs";
    for (const auto& [frame, png] : shots)
        if (Sha256Hex(ReadText(png)) != expected.at(frame)) return "the picture of frame " + std::to_string(frame) + " differs";
    return "";
}

void BM_ReplayMainRunOnTwoCores(benchmark::State& state) {
    const std::string run = MainRunName();
    const int64_t frames = LastFrame(Scripts() / (run + ".txt")) + 600, part = frames * kFirstPartPercent / 100;
    const std::map<int64_t, std::string> expected = ExpectedPictures(run);
    const fs::path folder = fs::temp_directory_path() / ("vn_replay_bench_" + std::to_string(getpid()));
    const fs::path first = folder / "first", second = folder / "second";
    int64_t played = 0;
    for (auto _ : state) {
        fs::remove_all(folder);
        std::vector<std::string> a = {"--frames", std::to_string(part), "--checkpoints", (first / "checkpoints.txt").string()};
        std::vector<std::string> b = {"--frames", std::to_string(frames), "--draw-frames",
                                      std::to_string(part - kLeadIn + 1) + "-" + std::to_string(frames), "--checkpoints",
                                      (second / "checkpoints.txt").string()};
        std::map<int64_t, fs::path> shots;
        for (const auto& [frame, hash] : expected) {
            const fs::path png = (frame <= part ? first : second) / ("frame-" + std::to_string(frame) + ".png");
            std::vector<std::string>& args = frame <= part ? a : b;
            args.insert(args.end(), {"--frame-png", std::to_string(frame), png.string()});
            shots[frame] = png;
        }
        const pid_t one = Start(0, 0, first, a), two = Start(1, 0, second, b);
        const bool ok = Finished(one) & Finished(two);
        if (!ok) {
            state.SkipWithError("a game program did not finish its part");
            break;
        }
        state.PauseTiming();
        std::string wrong = Disagreement(first, second, shots, expected);
        // The second part played the whole run.
        if (wrong.empty()) wrong = AgainstExpected(second / "checkpoints.txt", run);
        state.ResumeTiming();
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        played += frames;
    }
    fs::remove_all(folder);
    state.counters["frames"] = double(frames);
    state.counters["pictures"] = double(expected.size());
    state.counters["fps"] = benchmark::Counter(double(played), benchmark::Counter::kIsRate);
    state.SetLabel(run);
}
BENCHMARK(BM_ReplayMainRunOnTwoCores)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ReplayMainRunOneProgramTwoThreads(benchmark::State& state) {
    const std::string run = MainRunName();
    const int64_t frames = LastFrame(Scripts() / (run + ".txt")) + 600;
    const fs::path folder = fs::temp_directory_path() / ("vn_replay_bench_one_" + std::to_string(getpid()));
    int64_t played = 0;
    for (auto _ : state) {
        fs::remove_all(folder);
        if (!Finished(Start(-1, 2, folder, {"--frames", std::to_string(frames), "--checkpoints", (folder / "checkpoints.txt").string()}))) {
            state.SkipWithError("the game program did not finish the run");
            break;
        }
        state.PauseTiming();
        const std::string wrong = AgainstExpected(folder / "checkpoints.txt", run);
        state.ResumeTiming();
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        played += frames;
    }
    fs::remove_all(folder);
    state.counters["frames"] = double(frames);
    state.counters["fps"] = benchmark::Counter(double(played), benchmark::Counter::kIsRate);
    state.SetLabel(run);
}
BENCHMARK(BM_ReplayMainRunOneProgramTwoThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
