// The player's hot paths on the started game: 60 movers at speed 7 among 5,000
// walls through the contact mover (good: under 0.3 ms per frame), the player's
// Begin Step standing on a floor (good: under 30 µs), and waking 5,000
// deactivated walls by region (good: under 0.2 ms).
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
#include "GamePlaceholders.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// Answers real 0 for every placeholder built-in, whatever its arguments.
void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

// Takes the values by copy so the argument pointers stay valid for the call; the built-in runs
// with no self or other.
SValue Builtin(const char* name, std::vector<SValue> values) {
    int index = -1;
    Function_Find(name, &index);
    std::vector<SValue*> args;
    for (SValue& v : values) args.push_back(&v);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(args.size()), index, args.data());
    return result;
}

// Scans the variable list by name on each call and answers -1 when no entry matches.
int32_t IdOf(const char* builtin) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == builtin) return (*v)->id;
    return -1;
}
void SetBuiltin(CInstance* self, const char* name, double v) {
    const SValue value = SValue::Real(v);
    Variable_SetValue(self, IdOf(name), ARRAY_INDEX_NONE, &value);
}
// Game variable slots are offset by 100000 in the variable id space.
void Put(CInstance* self, int32_t slot, double v) {
    const SValue value = SValue::Real(v);
    Variable_SetValue(self, 100000 + slot, ARRAY_INDEX_NONE, &value);
}

// Calls a game script with the instance as both self and other; the values are owned by this frame
// for the whole call.
SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> values = {}) {
    std::vector<SValue*> args;
    for (SValue& v : values) args.push_back(&v);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), args.data());
    return result;
}

// Creates through the game's instance_create script, then sets the sprite and collision mask
// together, so a negative sprite keeps the object's defaults.
CInstance* Create(CInstance* self, double x, double y, int32_t object, int32_t sprite) {
    const SValue id = RunScript(game::code::vnx_Script_instance_create, self, {SValue::Real(x), SValue::Real(y), SValue::Real(object)});
    CInstance* made = Instance_IdMap.Find(id.ToInt32());
    if (sprite >= 0) {
        SetBuiltin(made, "sprite_index", sprite);
        SetBuiltin(made, "mask_index", sprite);
    }
    return made;
}

// The started game with 5,000 walls in a checkerboard of 16-px cells (100 by
// 50, every other cell) from (1000, 1000); the controller is returned.
CInstance* StartedGame() {
    // The runner, the walls and the controller are made once per process and shared by all three
    // benchmarks.
    static CInstance* controller = nullptr;
    if (controller) return controller;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_player_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Runner_SetDirectories(folder.c_str(), folder.c_str());
    Code_SetCompiledGame(gamefixture::FillGame);
    g_Startup = SStartupState{};
    g_RunnerOptions = SRunnerOptions{};
    Runner_SetCommandLine("-game \"games/game.ios\"");
    InitRunner();
    for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;
    controller = Instance_IdMap.Find(Builtin("instance_find", {SValue::Real(game::object::objControlerN), SValue::Real(0)}).ToInt32());
    // 100 rows of 50 walls make 5,000. Odd rows shift one cell right and +8 centres each 16-pixel
    // cell: row 1, column 0 gives (1024, 1024).
    for (int row = 0; row < 100; ++row)
        for (int column = 0; column < 100; column += 2)
            Create(controller, 1000 + 16 * (column + row % 2) + 8, 1000 + 16 * row + 8, game::object::parentWall, game::sprite::mask16);
    return controller;
}

void BM_PlayerContactMovers(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    // The 60 movers are created on the first run only and reused across runs.
    static std::vector<CInstance*> movers;
    if (movers.empty())
        for (int i = 0; i < 60; ++i) movers.push_back(Create(self, 0, 0, game::object::objDepthMeter, game::sprite::sprPlayerIdle));
    for (auto _ : state) {
        for (size_t i = 0; i < movers.size(); ++i) {
            // Each mover is put back before it moves, so every iteration does the same work. For i
            // = 1: x 1056.3, y 1117.6, moving right and down at 7.
            Put(movers[i], game::var::xx, 1003.3 + 53.0 * double(i));
            Put(movers[i], game::var::yy, 1100.6 + 17.0 * double(i % 7));
            Put(movers[i], game::var::xsp, i % 2 ? 7 : -7);
            Put(movers[i], game::var::ysp, 7);
            RunScript(game::code::vnx_Script_scrCheckCollisionWith, movers[i], {SValue::Real(game::object::parentWall)});
        }
    }
}
BENCHMARK(BM_PlayerContactMovers)->Unit(benchmark::kMicrosecond);

// The player stands on a floor created once: a block at y 400, a floor at 408 stretched ten times
// wide, and the player at 392.
void BM_PlayerBeginStep(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    static CInstance* player = nullptr;
    if (!player) {
        Create(self, 200, 400, game::object::subparentSolidWall, game::sprite::mask16);
        SetBuiltin(Create(self, 200, 408, game::object::subparentSolidWall, game::sprite::mask16), "image_xscale", 10);
        player = Create(self, 200, 392, game::object::objPlayer_n, -1);
    }
    using EventRoutine = void (*)(CInstance*, CInstance*);
    const auto step = reinterpret_cast<EventRoutine>(g_GameScripts[game::code::vnx_Object_objPlayer_n_Step_1].routine);
    for (auto _ : state) step(player, player);
}
BENCHMARK(BM_PlayerBeginStep)->Unit(benchmark::kMicrosecond);

void BM_PlayerActivateRegion(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    const SValue wall = SValue::Real(game::object::parentWall);
    for (auto _ : state) {
        // The frame settles the room's lists between phases, as it does in play.
        state.PauseTiming();
        // The walls are deactivated and the lists settled untimed, so only the region activation
        // is measured. Its 4000 by 4000 region covers every wall, which span x and y from 1000 to
        // 2600.
        Builtin("instance_deactivate_object", {wall});
        UpdateActiveLists();
        state.ResumeTiming();
        Builtin("instance_activate_region", {SValue::Real(0), SValue::Real(0), SValue::Real(4000), SValue::Real(4000), SValue::Real(1)});
        state.PauseTiming();
        // Settles the lists after the activation, also untimed, before the next deactivation.
        UpdateActiveLists();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayerActivateRegion)->Unit(benchmark::kMicrosecond);

}  // namespace
