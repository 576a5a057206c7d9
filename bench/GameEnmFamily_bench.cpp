// The enm family of enemies in the started game's first room: 240 wall blocks
// and the enemies of one group, one frame of Step, the collision pass and End
// Step (good: under 1 ms for 100 standing and shooting enemies, and for 50
// crawlers, walkers and hoppers). The scene is rebuilt every 50 frames so
// that the bullets the shooters leave do not pile up.
#include <benchmark/benchmark.h>

#include "GameBenchRoom.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "GamePlaceholders.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Collision.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

using namespace gamebench;


// Empties the room of enemies, bullets, walls and the player, then lays 240 wall blocks: the two
// shaft sides and floors of ten cells every 64 pixels, and the enemies.
void Scene(const std::vector<int32_t>& objects, int count) {
    for (CInstance* i = nullptr; (i = Instance_IdMap.Find(Call("instance_find", {R(game::object::subparentEnemy), R(0)}).ToInt32()));)
        Call("instance_destroy", {R(i->id)});
    for (int32_t o : {game::object::parentWall, game::object::enmBulRanged, game::object::enmbul1, game::object::pooferBullet,
                      game::object::guntleBubble, game::object::objPlayer_n, game::object::objDeadBody})
        while (Call("instance_number", {R(o)}).ToReal() > 0) Call("instance_destroy", {Call("instance_find", {R(o), R(0)})});
    UpdateActiveLists();
    int blocks = 0;
    for (int row = 0; blocks < 240; ++row) {
        for (int k = 0; k < 12 && blocks < 240; ++k, ++blocks) {
            const double x = k < 2 ? 152 + 160 * k : 176 + 16 * (k - 2), y = 112 + 64 * row;
            CInstance* wall = Make(game::object::parentWall, x + 8, y + 8);
            SetBuiltin(wall, "sprite_index", game::sprite::mask16);
            SetBuiltin(wall, "mask_index", game::sprite::mask16);
        }
    }
    for (int n = 0; n < count; ++n) {
        // On each floor, a cell above it: turrets stand, the others hang above.
        const double x = 184 + 16 * (n % 8), y = 104 + 64 * (n / 8 % 20);
        Make(objects[n % objects.size()], x, y);
    }
    UpdateActiveLists();
}

void RunFrames(benchmark::State& state, const std::vector<int32_t>& objects, int count, double ply = 300) {
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    SetGlobal(game::var::plx, 240);
    SetGlobal(game::var::ply, ply);
    SetGlobal(game::var::eplx, 240);
    SetGlobal(game::var::eply, ply);
    SetGlobal(game::var::pTimeStop, 0);
    SetGlobal(game::var::grav, 0.2);
    SetGlobal(game::var::maxgrav, 7);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 50 == 0) {
            state.PauseTiming();
            Scene(objects, count);
            state.ResumeTiming();
        }
        HandleStep(0);
        HandleCollision();
        HandleStep(2);
        UpdateActiveLists();
    }
}

void BM_EnmStandingAndShooting(benchmark::State& state) {
    using namespace game::object;
    RunFrames(state, {enmShooter, enmSTG1, enmGateTurret, enmGuntle, enmFlamewisp, enmPoofer, Mine, enmXchaser}, 100);
}
BENCHMARK(BM_EnmStandingAndShooting)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

namespace {

void BM_EnmCrawlersWalkersHoppers(benchmark::State& state) {
    using namespace game::object;
    RunFrames(state,
              {enmUnichan, enmWallCrawler, enmGatherer, enmWallLurker, enmRat, enmTentacrab, enmTentacleye, enmVfrog, enmSpider},
              50, 0);  // the player above them all: no crab bursts, so no remains pile up between scenes
}
BENCHMARK(BM_EnmCrawlersWalkersHoppers)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
