// The in-view HUD of one frame with a full gun of capacity 8, a gem streak in
// the level room's state, the timer and ten upgrade icons: the game code's own
// cost, the drawing built-ins answering at once (good: under 50 us).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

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

// Reset at the start of each iteration, so after the loop it holds the count of one HUD pass.
int g_drawCalls = 0;
// Stands in for the placeholder built-ins so they do nothing and return 0.
void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }
void CountDraw(SValue& result, CInstance*, CInstance*, int, SValue*) {
    ++g_drawCalls;
    result.SetReal(0);
}

// The variable id is the slot offset by 100000. The default ARRAY_INDEX_NONE writes a plain value,
// and any other index writes that array element.
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, 100000 + slot, index, &v);
}

void BM_HudDrawOneFrame(benchmark::State& state) {
    // A game left running by an earlier benchmark is ended and reset before a new one starts.
    if (Runner_GameRunning()) {
        Runner_EndAndReset();
        Runner_ClearFirstRun();
    }
    // The process id in the folder name keeps concurrent runs from sharing a directory.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_huddraw_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Runner_SetDirectories(folder.c_str(), folder.c_str());
    Code_SetCompiledGame(gamefixture::FillGame);
    g_Startup = SStartupState{};
    g_RunnerOptions = SRunnerOptions{};
    Runner_SetCommandLine("-game \"games/game.ios\"");
    InitRunner();
    for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
    // The drawing built-ins go to CountDraw. The loop then costs the HUD script and its calls, and
    // the counter tells how many drawing calls one frame makes.
    for (const char* name : {"draw_sprite", "draw_sprite_ext", "draw_sprite_stretched", "draw_text", "draw_set_colour",
                             "draw_set_halign", "draw_set_valign"})
        Function_Replace(name, &CountDraw);
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;

    SValue id;
    {
        // instance_find(objControlerN, 0) is looked up by name and called to get the first
        // controller's id.
        SValue object = SValue::Real(game::object::objControlerN), n = SValue::Real(0);
        SValue* args[2] = {&object, &n};
        int index = -1;
        Function_Find("instance_find", &index);
        VM_CallBuiltin(nullptr, nullptr, id, 2, index, args);
    }
    CInstance* controller = Instance_IdMap.Find(id.ToInt32());
    if (!controller) {
        state.SkipWithError("no controller");
        return;
    }
    // A full gun (ammo 8), 3 of 4 hit points, a streak of 50 toward 100 with its timer at its
    // start value, the timer shown at gameTime 3930, and ten upgrades held.
    const std::pair<int32_t, double> globals[] = {
        {game::var::playerHp, 3},      {game::var::playerHpMax, 4},   {game::var::heartPiece, 1},
        {game::var::heartPieceMax, 4}, {game::var::currency, 120},    {game::var::currencyText, 120},
        {game::var::stammo, 6},        {game::var::ammo, 8},          {game::var::pBulConRate, 1},
        {game::var::gemStreak, 50},    {game::var::gemStreakThreshold, 100}, {game::var::gemStreakTimer, 300},
        {game::var::gemStreakTimerStart, 300}, {game::var::showTimer, 1}, {game::var::gameTime, 3930},
        {game::var::ugHave, 10},       {game::var::death, 0}};
    for (const auto& [slot, value] : globals) Set(g_pGlobal, slot, value);
    for (int k = 1; k <= 10; ++k) {
        Set(g_pGlobal, game::var::ugOrder, k, k);
        // The index is k * 32000 + 2, so 32002 for k = 1 up to 320002 for k = 10.
        Set(g_pGlobal, game::var::ug, game::sprite::sprGemS, k * 32000 + 2);
    }
    // The script routine is called directly with the controller as both self and other, without
    // any event dispatch.
    const ScriptRoutine hud = reinterpret_cast<ScriptRoutine>(g_GameScripts[game::code::vnx_Script_scrDrawHud].routine);
    for (auto _ : state) {
        g_drawCalls = 0;
        SValue result;
        hud(controller, controller, result, 0, nullptr);
    }
    state.counters["draws"] = g_drawCalls;
    // Leaves no game running for the benchmarks that follow.
    Runner_EndAndReset();
    Runner_ClearFirstRun();
}

}  // namespace

BENCHMARK(BM_HudDrawOneFrame)->Unit(benchmark::kMicrosecond);
