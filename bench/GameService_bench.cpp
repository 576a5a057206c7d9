// Loading the achievement report queue from a full cache file (2049 records)
// for a signed-in player: the records are read and the file rewritten once.
// Target: 10 ms or less.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Devize/Vornic.h"
#include "Platform/Platform_AchievementCache.h"
#include "Platform/Platform_GameService.h"
#include "Shell_GameService.h"

namespace {

// Runs against the local game service, signed in, with the cache file written once before any
// timing.
void BM_AchievementCacheLoad(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_cachebench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Runner_SetDirectories(folder.c_str(), folder.c_str());
    LocalGameService_Reset();
    LocalGameService_SetSignedIn(true);
    GameService_Install(&LocalGameService());
    std::vector<SAchievementCacheEntry> entries;
    // 2049 records whose first field cycles through 1, 2 and 3.
    for (int i = 0; i < 2049; ++i)
        entries.push_back({1 + i % 3, uint32_t(i), "leaderboard.main." + std::to_string(i)});
    const std::vector<uint8_t> bytes = AchievementCache_Serialise(entries);
    std::ofstream(folder / "L:1achievementcache.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (auto _ : state) {
        // The queue is emptied before each load so the count reflects that load alone.
        AchievementCache_Reset();
        AchievementCache_Load();
        if (AchievementCache_Count() != 2049) state.SkipWithError("the queue did not fill");
    }
    // Removes the queue, the installed service and the folder.
    AchievementCache_Reset();
    GameService_Install(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AchievementCacheLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
