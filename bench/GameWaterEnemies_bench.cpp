// The water area's enemies in the started game's first room: 240 wall blocks,
// 30 swimmers, turtles, jellies and squids with the ink the squids leave, and
// a view that moves up and down; one frame of Step, the collision pass and
// End Step (good: under 0.5 ms a frame). The scene is rebuilt every 50 frames
// so that the ink and the bubbles do not pile up.
#include <benchmark/benchmark.h>

#include "GameBenchRoom.h"

#include <unistd.h>

#include <cmath>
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


// Empties the room of enemies, ink, bubbles, walls and the player, then lays 240 wall blocks: the two
// shaft sides and floors of ten cells every 64 pixels, and the enemies between them.
void Scene(const std::vector<int32_t>& objects, int count) {
    for (int32_t o : {game::object::subparentEnemy, game::object::parentWall, game::object::squidInk,
                      game::object::airBubbleMicro, game::object::objPlayer_n, game::object::objDeadBody,
                      game::object::parentMovingFx})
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
        const double x = 184 + 16 * (n % 8), y = 80 + 64 * (n / 8 % 20);
        Make(objects[n % objects.size()], x, y);
    }
    UpdateActiveLists();
}

void BM_WaterEnemiesInAMovingView(benchmark::State& state) {
    using namespace game::object;
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    SetGlobal(game::var::pTimeStop, 0);
    SetGlobal(game::var::easter, 0);
    const std::vector<int32_t> objects = {enmMohawkmon, enmTurtle, enmRedJelly, enmSquid, enmJellofish,
                                          neonMohawk,   neonSquid, neonRedJelly};
    const SValue camera = Call("view_get_camera", {R(0)});
    int frame = 0;
    for (auto _ : state) {
        if (frame % 50 == 0) {
            state.PauseTiming();
            Scene(objects, 30);
            state.ResumeTiming();
        }
        const double top = 100 + 120 * std::sin(frame / 40.0);
        Call("camera_set_view_pos", {camera, R(160), R(top)});
        SetGlobal(game::var::plx, 240 + 60 * std::sin(frame / 25.0));
        SetGlobal(game::var::ply, top + 150);
        SetGlobal(game::var::eplx, 240 + 60 * std::sin(frame / 25.0));
        SetGlobal(game::var::eply, top + 150);
        ++frame;
        HandleStep(0);
        HandleCollision();
        HandleStep(2);
        UpdateActiveLists();
    }
}
BENCHMARK(BM_WaterEnemiesInAMovingView)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
