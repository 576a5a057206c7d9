// The floating family in a line's water in the started game's first room:
// 300 micro bubbles, 20 oxygen bubbles and 16 shards between the two shaft
// walls, one frame of Step, the collision pass and End Step (good: under
// 0.5 ms). Micro bubbles thin out above 48 and everything rises, so the scene
// is laid again, untimed, before every frame.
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

// Every instance of the object destroys itself, each asked once.
void Clear(int32_t object) {
    std::vector<CInstance*> found;
    const int count = int(Call("instance_number", {R(object)}).ToReal());
    for (int k = 0; k < count; ++k)
        if (CInstance* p = Instance_IdMap.Find(Call("instance_find", {R(object), R(k)}).ToInt32())) found.push_back(p);
    for (CInstance* p : found) Call("instance_destroy", {}, p);
}


// Empties the room of walls, water, the player and the floating family, then lays the two shaft
// walls, a water line far above and the floaters spread through the view.
void Scene() {
    using namespace game::object;
    for (int32_t o : {parentWall, parentWater, objPlayer_n, airBubbleMicro, airBubbleS, limboShard, subparentEnemy}) Clear(o);
    UpdateActiveLists();
    for (double x : {152.0, 328.0}) {
        CInstance* wall = Make(parentWall, x, 200);
        SetBuiltin(wall, "sprite_index", game::sprite::mask16);
        SetBuiltin(wall, "mask_index", game::sprite::mask16);
        SetBuiltin(wall, "image_yscale", 40);
    }
    Make(WaterLine, 160, -5000);
    for (int n = 0; n < 300; ++n) Make(airBubbleMicro, 168 + (n * 37) % 144, 60 + (n * 53) % 200);
    for (int n = 0; n < 20; ++n) Make(airBubbleS, 176 + (n * 29) % 128, 80 + (n * 41) % 180);
    for (int n = 0; n < 16; ++n) Make(limboShard, 176 + (n * 23) % 128, 80 + (n * 31) % 180);
    UpdateActiveLists();
}

void BM_WaterFloatersFrame(benchmark::State& state) {
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    SetGlobal(game::var::plx, 240);
    SetGlobal(game::var::ply, -400);
    SetGlobal(game::var::pTimeStop, 0);
    SetGlobal(game::var::pFired, 0);
    SetGlobal(game::var::oxygen, 100);
    int frame = 0;
    for (auto _ : state) {
        // Laying the scene costs far more than a frame: it is laid afresh only
        // now and then, before the floaters have left the water or popped.
        if (frame++ % 20 == 0) {
            state.PauseTiming();
            Scene();
            state.ResumeTiming();
        }
        HandleStep(0);
        HandleCollision();
        HandleStep(2);
        UpdateActiveLists();
    }
}
BENCHMARK(BM_WaterFloatersFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
