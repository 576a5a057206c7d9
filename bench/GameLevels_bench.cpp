// The level builder on the started game, in the level room with the view far
// below so that every step builds: the aquifer's 65-row splash start placed in
// one step (good: under 2 ms), and the slowest single step over whole levels
// of areas 1 to 4 (good: no step over 4 ms; the reported time is each level's
// slowest step).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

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
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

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

void SetVar(CInstance* instance, int32_t slot, const SValue& value, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, 100000 + slot, index, &value);
}
double Real(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out.Kind() == VALUE_REAL ? out.real : 0;
}

// The running game (started here unless another benchmark has started it),
// with the built-ins the runner lacks answering silently.
bool Started() {
    if (!Runner_GameRunning()) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_levels_bench_" + std::to_string(getpid()));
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

// A fresh level room for the area; answers its builder, the view far below.
CInstance* EnterLevel(double area, double level, double seed) {
    SValue v = SValue::Real(area);
    Variable_SetValue(g_pGlobal, 100000 + game::var::area, ARRAY_INDEX_NONE, &v);
    v = SValue::Real(level);
    Variable_SetValue(g_pGlobal, 100000 + game::var::level, ARRAY_INDEX_NONE, &v);
    Call("random_set_seed", {SValue::Real(seed)});
    Call("room_goto", {SValue::Real(game::room::rmMain)});
    Runner_Tick();
    const SValue camera = Call("view_get_camera", {SValue::Real(0)});
    Call("camera_set_view_pos", {camera, SValue::Real(160), SValue::Real(1e7)});
    const SValue id = Call("instance_find", {SValue::Real(game::object::objBuilder), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}

void Step(CInstance* builder) {
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[game::code::vnx_Script_scrBuilder].routine)(builder, builder, result, 0, nullptr);
}

void BM_LevelSplashStart(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        state.PauseTiming();
        CInstance* builder = EnterLevel(3, 1, 1);
        SetVar(builder, game::var::genCount, SValue::Real(-1));
        state.ResumeTiming();
        Step(builder);
    }
}
BENCHMARK(BM_LevelSplashStart)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LevelSlowestStep(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the game did not start");
    int level = 0;
    for (auto _ : state) {
        CInstance* builder = EnterLevel(1 + level % 4, 1 + level / 4 % 3, level);
        ++level;
        double slowest = 0;
        while (Real(builder, game::var::endReached) < 0.5) {
            const auto begin = std::chrono::steady_clock::now();
            Step(builder);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        state.SetIterationTime(slowest);
    }
}
BENCHMARK(BM_LevelSlowestStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

}  // namespace
