// The wall crawlers, dodgers, swarm, twin bots, balls and bugs among 300 wall
// blocks in the started game's first room: 20 crawlers, 10 dodgers, 6 swarm
// members, 4 twin pairs, 20 balls and 20 bugs, one frame of their alarms,
// Step, the collision pass and End Step (good: under 1 ms a frame). The scene
// is rebuilt every 50 frames so that the shots and bombs do not pile up.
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
#include "Run/Run_Alarm.h"
#include "Run/Run_Collision.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

using namespace gamebench;


// Empties the room of enemies, their shots and remains, walls and the
// player, then lays 300 wall blocks (two shaft sides and floors of ten cells
// every 48 pixels) and the enemies, one group per floor gap.
void Scene() {
    for (CInstance* i = nullptr; (i = Instance_IdMap.Find(Call("instance_find", {R(game::object::subparentEnemy), R(0)}).ToInt32()));)
        Call("instance_destroy", {R(i->id)});
    for (int32_t o : {game::object::parentWall, game::object::enmbul1, game::object::pooferBullet, game::object::morphBomb,
                      game::object::Spore, game::object::objPlayer_n, game::object::objDeadBody, game::object::objCurrency})
        while (Call("instance_number", {R(o)}).ToReal() > 0) Call("instance_destroy", {Call("instance_find", {R(o), R(0)})});
    UpdateActiveLists();
    int blocks = 0;
    for (int row = 0; blocks < 300; ++row) {
        for (int k = 0; k < 12 && blocks < 300; ++k, ++blocks) {
            const double x = k < 2 ? 152 + 160 * k : 176 + 16 * (k - 2), y = 112 + 48 * row;
            CInstance* wall = Make(game::object::parentWall, x + 8, y + 8);
            SetBuiltin(wall, "sprite_index", game::sprite::mask16);
            SetBuiltin(wall, "mask_index", game::sprite::mask16);
        }
    }
    using namespace game::object;
    // Twins and friends make their partners in their first Step: 4 pairs.
    const std::pair<int32_t, int> groups[] = {{enmCrawler, 20}, {enmDodger, 5},   {enmDodgeshot, 5}, {swarm, 6},
                                              {enmTwinbot, 4},  {enmSamball, 10}, {enmStraightBall, 10}, {enmBug, 20}};
    int n = 0;
    for (const auto& [object, count] : groups)
        for (int k = 0; k < count; ++k, ++n) Make(object, 184 + 16 * (n % 8), 100 + 48 * (n / 8 % 25));
    UpdateActiveLists();
}

// One frame of their events: Step, the collision pass, End Step (and the
// alarms, which the crawlers' moves run on).
void BM_CrawlersDodgersSwarmBotsBallsBugs(benchmark::State& state) {
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    SetGlobal(game::var::plx, 240);
    SetGlobal(game::var::ply, 300);
    SetGlobal(game::var::eplx, 240);
    SetGlobal(game::var::eply, 300);
    SetGlobal(game::var::pTimeStop, 0);
    SetGlobal(game::var::grav, 0.2);
    SetGlobal(game::var::maxgrav, 7);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 50 == 0) {
            state.PauseTiming();
            Scene();
            state.ResumeTiming();
        }
        HandleAlarm();
        HandleStep(0);
        HandleCollision();
        HandleStep(2);
        UpdateActiveLists();
    }
}
BENCHMARK(BM_CrawlersDodgersSwarmBotsBallsBugs)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
