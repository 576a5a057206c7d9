// The gas clouds in whole headless frames of the menu room (no player, no
// cameras): 20 chasers and 10 fast sinking drills through Step, collisions,
// End Step and Draw (good: under 1 ms a frame); and 30 wandering, bouncing
// and circling clouds among 240 wall cells (good: under 0.5 ms a frame).
#include <benchmark/benchmark.h>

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
#include "Function/Function_Game.h"
#include "GamePlaceholders.h"
#include "GameRuntime.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

void Silent(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

SValue Call(const char* name, std::vector<SValue> copies) {
    int index = -1;
    Function_Find(name, &index);
    std::vector<SValue*> args;
    for (SValue& c : copies) args.push_back(&c);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(copies.size()), index, args.data());
    return result;
}
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
void SetBuiltin(CInstance* instance, const char* name, double value) {
    int32_t id = -1;
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) id = (*v)->id;
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, id, ARRAY_INDEX_NONE, &v);
}
void DestroyAll(int32_t object) {
    while (true) {
        const SValue id = Call("instance_find", {SValue::Real(object), SValue::Real(0)});
        if (id.ToReal() < 100000) break;
        Call("instance_destroy", {id});
        UpdateActiveLists();
    }
}
CInstance* Make(int32_t object, double x, double y) {
    const SValue id = Call("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}

// The running game in the menu room, emptied of what would follow a player.
bool InTheMenuRoom() {
    if (!Runner_GameRunning()) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_gas_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Runner_SetDirectories(folder.c_str(), folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Silent);
    }
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;
    if (!Runner_GameRunning()) return false;
    Runner_Tick();
    if (Room_CurrentIndex != game::room::rmMenu) {
        Call("room_goto", {SValue::Real(game::room::rmMenu)});
        Runner_Tick();
    }
    for (int32_t object : {game::object::objPlayer_n, game::object::parentCamera, game::object::ditherFade, game::object::objWell,
                           game::object::subparentEnemy, game::object::parentWall})
        DestroyAll(object);
    Runner_Tick();
    for (int32_t slot : {game::var::pTimeStop, game::var::death, game::var::bossDead}) SetGlobal(slot, 0);
    SetGlobal(game::var::plx, 240), SetGlobal(game::var::ply, 500);
    SetGlobal(game::var::eplx, 240), SetGlobal(game::var::eply, 500);
    Call("camera_set_view_pos", {Call("view_get_camera", {SValue::Real(0)}), SValue::Real(160), SValue::Real(400)});
    Call("random_set_seed", {SValue::Real(7)});
    return Room_CurrentIndex == game::room::rmMenu;
}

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
