// The main recorded run (tests/replay/whole-run.txt, else the first minute)
// played by the game program headless on two cores, as the replay tests play
// it: every frame stepped and drawn (the counts, slides and the ending advance
// in Draw events) on llvmpipe with two threads. Good: above 250 frames per
// second, the whole run under 10 minutes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path MainRun() {
    const fs::path whole = fs::path(VN_GAME_SOURCE) / "tests" / "replay" / "whole-run.txt";
    return fs::exists(whole) ? whole : fs::path(VN_GAME_SOURCE) / "tests" / "replay" / "first-minute.txt";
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

// Plays the run once; false when the program did not end well.
bool PlayOnTwoCores(const fs::path& script, int64_t frames, const fs::path& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The first two processors this process may use.
        cpu_set_t allowed, two;
        CPU_ZERO(&two);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            int taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two), ++taken;
            sched_setaffinity(0, sizeof two, &two);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("LP_NUM_THREADS", "2", 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const std::string count = std::to_string(frames), input = script.string();
        execl(VN_GAME_PATH, VN_GAME_PATH, "--device", "phone", "--seed", "1000", "--input", input.c_str(), "--frames",
              count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReplayMainRunOnTwoCores(benchmark::State& state) {
    const fs::path script = MainRun();
    const int64_t frames = LastFrame(script) + 600;
    const fs::path folder = fs::temp_directory_path() / ("vn_replay_bench_" + std::to_string(getpid()));
    int64_t played = 0;
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (!PlayOnTwoCores(script, frames, folder)) {
            state.SkipWithError("the game program did not finish the run");
            break;
        }
        played += frames;
    }
    fs::remove_all(folder);
    state.counters["frames"] = double(frames);
    state.counters["fps"] = benchmark::Counter(double(played), benchmark::Counter::kIsRate);
    state.SetLabel(script.filename().string());
}
BENCHMARK(BM_ReplayMainRunOnTwoCores)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
