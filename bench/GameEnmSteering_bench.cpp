// The steering enemies in whole headless frames of the menu room, with the
// draw-call recorder on as the drawing tests run it: 20 dark soul clouds (17
// particles each, rims and cores: about 720 filled circles) and 40 homers,
// swimmers, skulls, ghosts and fire bats, one frame of Step and Draw (good:
// under 1 ms of CPU). The scene is rebuilt every 200 frames, before the
// clouds have risen out of the view.
#include <benchmark/benchmark.h>

#include "GameBenchRoom.h"
#include "Graphics/Graphics_DrawLog.h"

namespace {

using namespace gamebench;

void Scene() {
    DestroyAll(game::object::subparentEnemy);
    for (int k = 0; k < 20; ++k) Make(game::object::enmDarksoulW, 176 + 24 * (k % 6), 440 + 40 * (k / 6));
    const int32_t homers[] = {game::object::enmJellyAir,  game::object::enmFishred,   game::object::enmFishredWander,
                              game::object::enmSkullSoul, game::object::enmDskull,    game::object::enmDownSkull,
                              game::object::enmBabyObake, game::object::enmFirebat};
    for (int k = 0; k < 40; ++k) Make(homers[k % 8], 168 + 16 * (k % 9), 420 + 24 * (k / 9));
    UpdateActiveLists();
}

void BM_EnmSteeringCloudsAndHomersFrame(benchmark::State& state) {
    if (!InTheMenuRoom()) return state.SkipWithError("the game did not start");
    g_GRDrawLogOn = true;
    int frame = 0;
    size_t records = 0;
    for (auto _ : state) {
        if (frame++ % 200 == 0) {
            state.PauseTiming();
            Scene();
            state.ResumeTiming();
        }
        Runner_Tick();
        records += g_GRDrawLog.size();
        g_GRDrawLog.clear();
    }
    state.counters["draw_records"] = double(records) / double(state.iterations());
    g_GRDrawLogOn = false;
    DestroyAll(game::object::subparentEnemy);
}
BENCHMARK(BM_EnmSteeringCloudsAndHomersFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
