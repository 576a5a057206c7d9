// The ranged bullets' step on the started game: 200 bullets flying among 400
// walls and 20 enemies, every bullet's Step run once per iteration (good:
// under 1 ms per step of all 200).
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
#include "Object/Object_Instance.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// Answers real 0 for each placeholder built-in.
void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

SValue Call(const char* name, std::initializer_list<SValue> values) {
    int index = -1;
    Function_Find(name, &index);
    SValue* args[8];
    std::vector<SValue> copies(values);
    for (size_t i = 0; i < copies.size(); ++i) args[i] = &copies[i];
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(copies.size()), index, args);
    return result;
}
void SetVar(CInstance* instance, int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
// Creates at depth 0 and returns the instance found for the new id.
CInstance* Make(int32_t object, double x, double y) {
    const SValue id = Call("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}
// Destroys the first remaining instance and ticks once per destruction until none are counted.
void DestroyAll(int32_t object) {
    while (Call("instance_number", {SValue::Real(object)}).ToReal() > 0) {
        const SValue id = Call("instance_find", {SValue::Real(object), SValue::Real(0)});
        Call("instance_destroy", {id});
        Runner_Tick();
    }
}

bool Started() {
    if (!Runner_GameRunning()) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("vn_projectiles_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Runner_SetDirectories(folder.c_str(), folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
    }
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;
    return Runner_GameRunning();
}

void BM_RangedBulletsAmongWalls(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the game did not start");
    // A tick is run before the room is emptied of players, walls, bullets and enemies, so only the
    // scene laid here is stepped.
    Runner_Tick();
    for (int32_t o : {game::object::objPlayer_n, game::object::parentWall, game::object::parentPBullet, game::object::subparentEnemy})
        DestroyAll(o);
    const SValue camera = Call("view_get_camera", {SValue::Real(0)});
    // The scene is laid relative to the view's top-left corner so that it is in view.
    const double top = Call("camera_get_view_y", {camera}).ToReal(), left = Call("camera_get_view_x", {camera}).ToReal();
    // Walls on a 20 x 20 lattice, 24 pixels apart; enemies between them.
    for (int i = 0; i < 400; ++i) Make(game::object::objWall_n, left + 24 * (i % 20), top + 24 * (i / 20));
    for (int i = 0; i < 20; ++i) {
        // Enemies sit between the walls: i = 6 lands at left + 60, top + 156. Their huge ehp keeps
        // them alive under repeated hits.
        CInstance* e = Make(game::object::subparentEnemy, left + 12 + 48 * (i % 5), top + 60 + 96 * (i / 5));
        SetVar(e, game::var::ehp, 1e9);
    }
    // A fixed seed keeps any random choices in the bullets' step the same from run to run.
    Call("random_set_seed", {SValue::Real(3)});
    const auto step = reinterpret_cast<void (*)(CInstance*, CInstance*)>(
        g_GameScripts[game::code::vnx_Object_bulletRanged_Step_0].routine);
    std::vector<CInstance*> bullets;
    std::vector<int32_t> ids;
    for (auto _ : state) {
        state.PauseTiming();
        // Last iteration's bullets are destroyed by their saved ids, then a tick runs, all
        // untimed.
        for (int32_t id : ids) Call("instance_destroy", {SValue::Real(id)});
        Runner_Tick();
        bullets.clear();
        ids.clear();
        for (int i = 0; i < 200; ++i) {
            // The bullets lie on a diagonal, with bullet 199 at left + 469.7, top + 429.9. Each
            // direction is (i * 37) mod 360, so bullet 10 flies at 10.
            CInstance* b = Make(game::object::bulletRanged, left + 12 + 2.3 * i, top + 12 + 2.1 * i);
            SetVar(b, game::var::bDir, (i * 37) % 360);
            SetVar(b, game::var::bSpeed, 8);
            bullets.push_back(b);
            ids.push_back(b->id);
        }
        state.ResumeTiming();
        // Only the 200 Step calls are timed, each with the bullet as self and other.
        for (CInstance* b : bullets) step(b, b);
    }
}
BENCHMARK(BM_RangedBulletsAmongWalls)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
