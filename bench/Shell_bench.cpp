// 10,000 headless refreshes around a trivial tick: the shell's frame driver
// (touch pass, start-up states, presenting, the virtual clock's waits) and the
// frame of a game with one empty room. Target: the refreshes in 100 ms or
// less; opening the display and starting the runner (loading the GL driver)
// is a fixed cost on top, measured alone by Arg(1).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Devize/Vornic.h"
#include "Shell.h"
#include "Shell_InputScript.h"
#include "headless/Shell_Headless.h"

namespace {

void BM_HeadlessRefreshes(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_shellbench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    vntools::RoomDef room;
    room.name = "rmEmpty";
    room.speed = 60;
    w.AddRoom(room);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::filesystem::path game = folder / "game.ios";
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SShellConfig config;
    config.bundleDirectory = config.saveDirectory = folder.string() + "/";
    config.frames = int(state.range(0));
    for (auto _ : state) {
        Runner_SetCommandLine(("-game \"" + game.string() + "\"").c_str());
        benchmark::DoNotOptimize(Shell_Run(Shell_Headless(), config));
    }
    state.counters["refreshes"] = double(Shell_FrameState().refreshes);
    std::filesystem::remove_all(folder);
}
// Arg(1) is the fixed cost (the display opened, the runner started and ended);
// the difference to Arg(10000) is what the refreshes themselves cost.
BENCHMARK(BM_HeadlessRefreshes)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same 10,000 refreshes with an input script active, as dense as the
// scripted first minute (a key and a finger going down or up every 25 frames,
// fed as live input). Target: within 2 % of the run without a script (Arg 0,
// in the same process); compare CPU times, the machine's load moves wall time.
void BM_HeadlessRefreshesScripted(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_shellbench_s_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    vntools::RoomDef room;
    room.name = "rmEmpty";
    room.speed = 60;
    w.AddRoom(room);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::filesystem::path game = folder / "game.ios";
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SShellConfig config;
    config.bundleDirectory = config.saveDirectory = folder.string() + "/";
    config.frames = 10000;
    if (state.range(0)) {
        std::string text;
        for (int frame = 1; frame <= config.frames; frame += 25) {
            const char* state_ = (frame / 25) % 2 ? "up" : "down";
            text += std::to_string(frame) + " key space " + state_ + "\n";
            text += std::to_string(frame) + " finger 0 100 250 " + state_ + "\n";
        }
        std::string error;
        if (!InputScript_Parse(text, &config.inputScript, &error)) state.SkipWithError(error.c_str());
    }
    for (auto _ : state) {
        Runner_SetCommandLine(("-game \"" + game.string() + "\"").c_str());
        benchmark::DoNotOptimize(Shell_Run(Shell_Headless(), config));
    }
    state.counters["events"] = double(config.inputScript.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessRefreshesScripted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

}  // namespace

#ifdef VN_GAME_PATH
namespace {

struct SChildCost {
    double cpuSeconds = 0, wallSeconds = 0;
    bool ok = false;
};

// The game program headless for `frames` frames from a fresh save area: its
// CPU time (every thread, the rasteriser's included) and wall time.
SChildCost RunGame(int frames, const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const std::string count = std::to_string(frames);
        execl(VN_GAME_PATH, VN_GAME_PATH, "--frames", count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    SChildCost cost;
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return cost;
    cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// The game on the surface: the game program headless on the phone display,
// the rasteriser's threads as the shell chooses them (or as LP_NUM_THREADS
// says). A run of 240 frames (start-up and the way to the surface) against
// one of 840: the difference is 600 frames standing on the surface. Target:
// 5 ms of CPU a frame or less, every thread counted.
void BM_HeadlessGameOnTheSurface(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_shellbench_g_" + std::to_string(getpid()));
    constexpr int kShort = 240, kLong = 840;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const SChildCost a = RunGame(kShort, folder), b = RunGame(kLong, folder);
        if (!a.ok || !b.ok) {
            state.SkipWithError("the game program did not end well");
            break;
        }
        cpu = (b.cpuSeconds - a.cpuSeconds) / (kLong - kShort);
        wall = (b.wallSeconds - a.wallSeconds) / (kLong - kShort);
        state.SetIterationTime(wall);
    }
    std::filesystem::remove_all(folder);
    state.counters["cpu_ms_per_frame"] = cpu * 1e3;
    state.counters["wall_ms_per_frame"] = wall * 1e3;
}
BENCHMARK(BM_HeadlessGameOnTheSurface)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
#endif
