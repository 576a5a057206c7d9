// The main recorded run (tests/replay/whole-run.txt) played by the headless
// shell as the game program plays it (seed 1000, the phone), with GL off and
// its calls on the call log, so only the game and the runner are timed: the
// event passes, the scripts, collisions, the draw's batching and the mixer.
// Reported: the busiest 100 and 600 frames in a row wherever they fall
// (anywhere100, anywhere600, with their first frames), and the final boss's
// fight: 100 frames of it (boss100) and 600 around them (boss600). Good: at
// most 1 ms a frame over the busiest 100 frames.
//
// The run is played in a process of its own, this program started again for
// this benchmark alone: what other benchmarks leave in the runner must not
// make it another run. A game started and never ended leaves its sound device
// open, mixing on the wall clock, which a later start takes over in place of
// the frame clock's pump (sounds then end whenever the machine lets them), and
// its decode threads pacing on a clock whose zero the later start moves (they
// may then sleep for days while the start waits for them). The checkpoints
// must be the replay tests' expected ones (tests/replay/expected), so the
// figures are those of that run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../tests/replay/ReplayRun.h"
#include "Code/Code_Load.h"
#include "Devize/Vornic.h"
#include "GameCheckpoint.h"
#include "GameRuntime.h"
#include "Graphics/GL_Calls.h"
#include "IO/IO_Record.h"
#include "Object/Object_Instance.h"
#include "Platform/Random.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"
#include "Shell.h"
#include "Shell_InputScript.h"
#include "Sound/Audio_Group.h"
#include "game_ids.h"
#include "headless/Shell_Headless.h"

namespace {

namespace fs = std::filesystem;

// The final boss's fight in the recorded run (area 5 begins at frame 34,591,
// the fight at 35,023): 100 of its busiest frames, and 600 around them.
constexpr int64_t kBossFirst = 35851, kBossLast = 35950;
constexpr int64_t kAroundFirst = kBossFirst - 250, kAroundLast = kBossLast + 250;
// Set in the process that plays the run: where it writes its figures.
constexpr const char* kResultsVariable = "VN_BUSIEST_FRAMES_RESULTS";

fs::path Scripts() { return fs::path(VN_GAME_SOURCE) / "tests" / "replay"; }

double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}
double WallMicroseconds() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// When each frame ended, wall clock and this thread's processor time, the
// time spent writing checkpoints left out.
struct SFrameClock {
    std::vector<double> wall, cpu;  // index: frame number
    double checkpointWall = 0, checkpointCpu = 0;
    int32_t room = -1;              // the room and the active instances at the boss stretch's first frame
    int instances = 0;
    void Reset(int64_t frames) {
        wall.assign(size_t(frames + 1), 0.0);
        cpu.assign(size_t(frames + 1), 0.0);
        checkpointWall = checkpointCpu = 0;
        room = -1;
        instances = 0;
    }
    // Mean microseconds a frame over frames first ... last.
    double Wall(int64_t first, int64_t last) const { return (wall[size_t(last)] - wall[size_t(first - 1)]) / double(last - first + 1); }
    double Cpu(int64_t first, int64_t last) const { return (cpu[size_t(last)] - cpu[size_t(first - 1)]) / double(last - first + 1); }
};
SFrameClock s_clock;

void EveryFrame(int64_t frame) {
    // The log keeps its first calls and counts the rest; emptied each frame
    // it stands for a display that takes every call and draws nothing.
    GLC_ClearLog();
    if (size_t(frame) >= s_clock.wall.size()) return;
    const double cpu = ThreadCpuMicroseconds(), wall = WallMicroseconds();
    s_clock.cpu[size_t(frame)] = cpu - s_clock.checkpointCpu;
    s_clock.wall[size_t(frame)] = wall - s_clock.checkpointWall;
    if (frame == kBossFirst) {
        s_clock.room = Room_CurrentIndex;
        s_clock.instances = 0;
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext) s_clock.instances += i->IsActive() ? 1 : 0;
    }
    Game_CheckpointFrame(frame);
    s_clock.checkpointCpu += ThreadCpuMicroseconds() - cpu;
    s_clock.checkpointWall += WallMicroseconds() - wall;
}

// The headless shell, its context opened as usual but GL switched off
// behind it, so start-up finds a display and every frame's calls go to the log.
SShell ShellWithGLOff() {
    static bool (*open)(const SShellConfig&) = Shell_Headless().Open;
    static void (*close)() = Shell_Headless().Close;
    SShell shell = Shell_Headless();
    shell.Open = [](const SShellConfig& config) {
        if (!open(config)) return false;
        GLC_SetMode(true, false);
        return true;
    };
    shell.Close = [] {
        GLC_SetMode(false, true);
        close();
    };
    return shell;
}

// What the run got wrong against the replay tests' expected run, or "".
std::string AgainstExpected(const fs::path& checkpoints) {
    return replay::AgainstExpectedRun(checkpoints, Scripts() / "expected" / "whole-run.dumps",
                                      fs::path(VN_GAME_SOURCE) / "game" / "manifest" / "presentation.txt");
}

// Plays the run once in this process, as the game program would from its
// start; writes the figures to `results` as "name value" lines, or "error TEXT".
void PlayHere(const fs::path& results) {
    std::ofstream out(results);
    const fs::path script = Scripts() / "whole-run.txt";
    const fs::path folder = results.parent_path() / "play";
    SShellConfig config;
    std::string error;
    if (!InputScript_Load(script.string(), &config.inputScript, &error)) {
        out << "error " << error << "\n";
        return;
    }
    // As the replay tests play it: 600 frames past the script's last event.
    const int64_t frames = replay::LastScriptFrame(replay::ReadText(script)) + 600;
    config.frames = int(frames);
    config.device = EShellDevice::Phone;
    config.bundleDirectory = std::string(VN_GAME_DIR) + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    config.saveDirectory = folder.string() + "/";
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    Random_SetRandomizeBase(1000);
    AudioGroup_SetFrameExact(true);
    IO_UsePositionTrack(true);
    Code_SetCompiledGame(CompiledGame_FillDesc);
    Runner_SetCommandLine(("-game \"" + std::string(VN_GAME_DIR) + "/game.ios\"").c_str());
    if (!Game_CheckpointsOpen((folder / "checkpoints.txt").string(), frames)) {
        out << "error cannot write the checkpoints\n";
        return;
    }
    s_clock.Reset(frames);
    Shell_SetFrameHook(EveryFrame);
    const auto start = std::chrono::steady_clock::now();
    Shell_Run(ShellWithGLOff(), config);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Shell_SetFrameHook(nullptr);
    Code_SetCompiledGame(nullptr);
    if (s_clock.wall[size_t(frames)] == 0) {
        out << "error the run ended before its last frame\n";
        return;
    }
    if (const std::string wrong = AgainstExpected(folder / "checkpoints.txt"); !wrong.empty()) {
        out << "error " << wrong << "\n";
        return;
    }
    if (s_clock.room != game::room::rmMain) {
        out << "error the run was not in play at the boss\n";
        return;
    }
    out << "seconds " << seconds << "\n";
    out << "boss100_us " << s_clock.Wall(kBossFirst, kBossLast) << "\n";
    out << "boss100_cpu_us " << s_clock.Cpu(kBossFirst, kBossLast) << "\n";
    out << "boss600_us " << s_clock.Wall(kAroundFirst, kAroundLast) << "\n";
    out << "boss600_cpu_us " << s_clock.Cpu(kAroundFirst, kAroundLast) << "\n";
    out << "instances " << s_clock.instances << "\n";
    // Wherever the run is busiest: the 100 and the 600 frames in a row of the
    // most processor time, so a run authored again keeps its figure. The first
    // two frames start the game (the first room and its first draw), not play.
    for (const int64_t length : {int64_t(100), int64_t(600)}) {
        constexpr int64_t kFirstPlayed = 3;
        int64_t worst = kFirstPlayed;
        for (int64_t first = kFirstPlayed; first + length - 1 <= frames; ++first)
            if (s_clock.Cpu(first, first + length - 1) > s_clock.Cpu(worst, worst + length - 1)) worst = first;
        const std::string name = "anywhere" + std::to_string(length);
        out << name << "_cpu_us " << s_clock.Cpu(worst, worst + length - 1) << "\n";
        out << name << "_first " << worst << "\n";
    }
}

// Starts this program again on this benchmark alone, playing the run into
// `results`; answers whether it ended by itself.
bool PlayInFreshProcess(const fs::path& results) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return false;
    self[length] = 0;
    const fs::path log = results.parent_path() / "play.log";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv(kResultsVariable, results.c_str(), 1);
        execl(self, self, "--benchmark_filter=^BM_GameBusiestFrames/", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GameBusiestFrames(benchmark::State& state) {
    if (const char* results = getenv(kResultsVariable)) {
        // The process started for the run: play it here, once.
        for (auto _ : state) PlayHere(results);
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("vn_busiest_bench_" + std::to_string(getpid()));
    std::map<std::string, double> sums;
    bool failed = false;
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path results = folder / "results.txt";
        const std::string log = " (its log: " + (folder / "play.log").string() + ")";
        if (!PlayInFreshProcess(results)) {
            state.SkipWithError(("the process playing the run did not end by itself" + log).c_str());
            failed = true;
            break;
        }
        std::ifstream in(results);
        std::map<std::string, double> figures;
        std::string error;
        for (std::string name; in >> name;) {
            if (name == "error") {
                std::getline(in, error);
                error = error.empty() ? "the run failed" : error.substr(1);
                break;
            }
            in >> figures[name];
        }
        if (error.empty() && !figures.count("seconds")) error = "the process playing the run wrote no figures";
        if (!error.empty()) {
            state.SkipWithError((error + log).c_str());
            failed = true;
            break;
        }
        state.SetIterationTime(figures["seconds"]);
        for (const auto& [name, value] : figures) {
            if (name.find("_first") != std::string::npos || name == "instances") state.counters[name] = value;
            else if (name != "seconds") sums[name] += value;
        }
    }
    if (!failed) fs::remove_all(folder);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    for (const auto& [name, sum] : sums) state.counters[name] = sum / n;
}
BENCHMARK(BM_GameBusiestFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace
