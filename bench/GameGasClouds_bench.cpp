// The gas clouds in whole headless frames of the menu room (no player, no
// cameras): 20 chasers and 10 fast sinking drills through Step, collisions,
// End Step and Draw (good: under 1 ms a frame); and 30 wandering, bouncing
// and circling clouds among 240 wall cells (good: under 0.5 ms a frame).
#include <benchmark/benchmark.h>

#include "GameBenchRoom.h"

namespace {

using namespace gamebench;

void BM_GasChasersAndDrillsFrame(benchmark::State& state) {
    if (!InTheMenuRoom()) return state.SkipWithError("the game did not start");
    for (int k = 0; k < 20; ++k) Make(game::object::gasChaser, 176 + 16 * (k % 9), 416 + 16 * (k % 14));
    for (int k = 0; k < 10; ++k) Make(game::object::gasDescendFast, 176 + 16 * (k % 9), 380);
    for (int k = 0; k < 30; ++k) Runner_Tick();
    for (auto _ : state) Runner_Tick();
    DestroyAll(game::object::subparentEnemy);
}
BENCHMARK(BM_GasChasersAndDrillsFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_GasWanderersAmongWallsFrame(benchmark::State& state) {
    if (!InTheMenuRoom()) return state.SkipWithError("the game did not start");
    // 240 wall cells: the shaft's two side walls, 8 cells wide and 15 high each.
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < 15; ++row)
            for (int col = 0; col < 8; ++col) {
                CInstance* wall = Make(game::object::parentWall, (side ? 320 : 32) + 16 * col + 8, 400 + 16 * row + 8);
                SetBuiltin(wall, "sprite_index", game::sprite::mask16);
                SetBuiltin(wall, "mask_index", game::sprite::mask16);
            }
    const int32_t kinds[] = {game::object::gasWander, game::object::gasStraightBounce, game::object::gasCircle,
                             game::object::limboWander, game::object::gasBounce, game::object::gasWanderUp};
    for (int k = 0; k < 30; ++k) Make(kinds[k % 6], 176 + 16 * (k % 9), 432 + 16 * (k % 12));
    for (int k = 0; k < 30; ++k) Runner_Tick();
    for (auto _ : state) Runner_Tick();
    DestroyAll(game::object::subparentEnemy);
    DestroyAll(game::object::parentWall);
}
BENCHMARK(BM_GasWanderersAmongWallsFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
