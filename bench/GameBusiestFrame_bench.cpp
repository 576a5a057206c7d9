// The main recorded run (tests/replay/whole-run.txt) played in this process
// by the headless shell as the game program plays it (seed 1000, the phone),
// with GL off and its calls on the call log, so only the game and the runner
// are timed: the event passes, the scripts, collisions, the draw's batching
// and the mixer. Reported: the busiest 100 and 600 frames in a row wherever
// they fall (anywhere100, anywhere600, with their first frames), and the
// stretch around frames 41,301-41,400 where the goal was first set. Good: at
// most 1 ms a frame over the busiest 100 frames.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/Code_Load.h"
#include "Devize/Vornic.h"
#include "GameRuntime.h"
#include "Graphics/GL_Calls.h"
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

constexpr int64_t kBusiestFirst = 41301, kBusiestLast = 41400;  // the stretch the goal was first set on
constexpr int64_t kAroundFirst = kBusiestFirst - 250, kAroundLast = kBusiestLast + 250;
constexpr int64_t kRunLast = 46353;  // the run's last frame, back in the menu after the ending

double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// When each frame ended, wall clock and this thread's processor time.
struct SFrameClock {
    std::vector<double> wall, cpu;  // index: frame number
    int32_t room = -1;              // the room and the active instances at the stretch's first frame
    int instances = 0;
    void Reset(int64_t frames) {
        wall.assign(size_t(frames + 1), 0.0);
        cpu.assign(size_t(frames + 1), 0.0);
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
    s_clock.cpu[size_t(frame)] = ThreadCpuMicroseconds();
    s_clock.wall[size_t(frame)] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (frame == kBusiestFirst) {
        s_clock.room = Room_CurrentIndex;
        s_clock.instances = 0;
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext) s_clock.instances += i->IsActive() ? 1 : 0;
    }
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

void BM_GameBusiestFrames(benchmark::State& state) {
    const fs::path script = fs::path(VN_GAME_SOURCE) / "tests" / "replay" / "whole-run.txt";
    const fs::path folder = fs::temp_directory_path() / ("vn_busiest_bench_" + std::to_string(getpid()));
    SShellConfig config;
    std::string error;
    if (!InputScript_Load(script.string(), &config.inputScript, &error)) return state.SkipWithError(error.c_str());
    config.frames = int(kRunLast);
    config.device = EShellDevice::Phone;
    config.bundleDirectory = std::string(VN_GAME_DIR) + "/";
    const SShell shell = ShellWithGLOff();
    double busiestWall = 0, busiestCpu = 0, aroundWall = 0, aroundCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        config.saveDirectory = folder.string() + "/";
        setenv("TZ", "UTC", 1);
        Random_SetRandomizeBase(1000);
        AudioGroup_SetFrameExact(true);
        Code_SetCompiledGame(CompiledGame_FillDesc);
        Runner_SetCommandLine(("-game \"" + std::string(VN_GAME_DIR) + "/game.ios\"").c_str());
        s_clock.Reset(kRunLast);
        Shell_SetFrameHook(EveryFrame);
        state.ResumeTiming();
        Shell_Run(shell, config);
        state.PauseTiming();
        Shell_SetFrameHook(nullptr);
        Code_SetCompiledGame(nullptr);
        if (s_clock.wall[size_t(kAroundLast)] == 0 || s_clock.room != game::room::rmMain) {
            state.SkipWithError("the run was not in play at the boss");
            break;
        }
        busiestWall += s_clock.Wall(kBusiestFirst, kBusiestLast), busiestCpu += s_clock.Cpu(kBusiestFirst, kBusiestLast);
        aroundWall += s_clock.Wall(kAroundFirst, kAroundLast), aroundCpu += s_clock.Cpu(kAroundFirst, kAroundLast);
        // Wherever the run is busiest: the 100 and the 600 frames in a row of
        // the most processor time, so a run authored again keeps its figure.
        for (const int64_t length : {int64_t(100), int64_t(600)}) {
            int64_t worst = 2;
            for (int64_t first = 2; first + length - 1 <= kRunLast; ++first)
                if (s_clock.Cpu(first, first + length - 1) > s_clock.Cpu(worst, worst + length - 1)) worst = first;
            const std::string name = "anywhere" + std::to_string(length);
            state.counters[name + "_cpu_us"] = s_clock.Cpu(worst, worst + length - 1);
            state.counters[name + "_first"] = double(worst);
        }
        state.ResumeTiming();
    }
    fs::remove_all(folder);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["busiest100_us"] = busiestWall / n;
    state.counters["busiest100_cpu_us"] = busiestCpu / n;
    state.counters["around600_us"] = aroundWall / n;
    state.counters["around600_cpu_us"] = aroundCpu / n;
    state.counters["instances"] = s_clock.instances;
}
BENCHMARK(BM_GameBusiestFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
