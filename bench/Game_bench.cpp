// The game's generated archive: the generator's full run over the game's
// manifest (good: under 20 s on two cores), and loading the embedded archive
// to the first room headless (good: under 300 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Code/Code_Load.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "GamePlaceholders.h"
#include "Room/Room_Main.h"

namespace {

void BM_GameGenerator(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("vn_gamegen_bench_" + std::to_string(getpid()));
    // The output path is quoted, and the generator's standard output is discarded.
    const std::string command = std::string(VN_GAMEGEN_PATH) + " " VN_GAME_SOURCE "/game/manifest " VN_GAME_SOURCE " " VN_GAME_DIR
                                "/music '" + out.string() + "' > /dev/null";
    for (auto _ : state) {
        // The output is removed before each run, so every run starts from an empty folder.
        std::filesystem::remove_all(out);
        // A nonzero exit status marks the run as failed.
        if (system(command.c_str()) != 0) state.SkipWithError("gamegen failed");
    }
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_GameGenerator)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GameLoadToFirstRoom(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_game_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Runner_SetDirectories(folder.c_str(), folder.c_str());
    Code_SetCompiledGame(gamefixture::FillGame);
    for (auto _ : state) {
        // The startup state, options and command line are set afresh before each start.
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        // The run counts only if the game is running and its first room is index 0.
        if (!Runner_GameRunning() || Room_First() != 0) state.SkipWithError("the game did not reach its first room");
        state.PauseTiming();
        // Teardown is untimed, so the next InitRunner starts from a stopped runner.
        Runner_EndAndReset();
        Runner_ClearFirstRun();
        state.ResumeTiming();
    }
    // The directories and compiled game are cleared and the folder removed.
    Runner_ForgetGameDirectories();
    Code_SetCompiledGame(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GameLoadToFirstRoom)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
