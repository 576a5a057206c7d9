// The player's Draw in the gem high on llvmpipe: nine afterimages, each
// through the afterimage shader and back (18 shader switches), then the
// sprite, drawn and waited for (good: under 0.5 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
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
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// Used for the headless context, the display size, the base framebuffer and the D3D setup, so all
// of them agree.
constexpr int kWidth = 320, kHeight = 568;

// Stands in for each placeholder built-in: it ignores its arguments and answers real 0.
void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

// The slot is offset by 100000 before Variable_SetValue; the index defaults to ARRAY_INDEX_NONE
// for plain variables.
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, 100000 + slot, index, &v);
}

void BM_PlayerDrawNineAfterimagesLlvmpipe(benchmark::State& state) {
    // The last argument 0 keeps any GALLIUM_DRIVER already set in the environment.
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    CHeadlessContext context;
    if (!context.Open(kWidth, kHeight)) {
        state.SkipWithError("no headless GL");
        return;
    }
    // The display size and base framebuffer are set before GR_D3D_Init, which is given the same
    // size.
    GLC_SetMode(false, true);
    GR_SetDisplaySize(kWidth, kHeight);
    TexturesM_SetBaseFramebuffer(context.Framebuffer(), kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    // The game is loaded on the open context, so its pages become textures there.
    if (Runner_GameRunning()) {
        Runner_EndAndReset();
        Runner_ClearFirstRun();
    }
    {
        // The process id in the folder name keeps concurrent runs from sharing directories.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("vn_playerdraw_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Runner_SetDirectories(folder.c_str(), folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        // The replacements come after InitRunner, so they override the built-ins it registered.
        for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
        Game_SetStubHook(nullptr);
        Run_FrameWaiting = false;
    }
    GR_SetViewTransform(0, 0, 160, 284, 0);

    SValue id;
    {
        SValue x = SValue::Real(80), y = SValue::Real(140), depth = SValue::Real(0), object = SValue::Real(game::object::objPlayer_n);
        SValue* args[4] = {&x, &y, &depth, &object};
        int index = -1;
        Function_Find("instance_create_depth", &index);
        VM_CallBuiltin(nullptr, nullptr, id, 4, index, args);
    }
    // The builtin's result is the new instance's id, turned into an integer for the map lookup.
    CInstance* player = Instance_IdMap.Find(id.ToInt32());
    Set(g_pGlobal, game::var::gemStreak, 150);
    Set(g_pGlobal, game::var::gemStreakThreshold, 100);
    Set(g_pGlobal, game::var::gemStreakTimer, 300);
    Set(g_pGlobal, game::var::gemStreakTimerStart, 300);
    Set(g_pGlobal, game::var::death, 0);
    Set(g_pGlobal, game::var::playerHp, 4);
    for (int32_t slot : {game::var::goalStop, game::var::noDraw, game::var::jetpacking, game::var::oxyGetStun}) Set(player, slot, 0);
    Set(player, game::var::dFlash, -1);
    Set(player, game::var::afterImageNumber, 8);
    // There are nine rows, 0 through 8. Each row stores five values at index row * 32000 + column;
    // for row 2, columns 0 to 4 are 64000 to 64004, where column 3 gets 68 and column 4 gets 124.
    for (int row = 0; row <= 8; ++row) {
        Set(player, game::var::afterImage, game::sprite::sprPlayerIdle, row * 32000 + 0);
        Set(player, game::var::afterImage, 0, row * 32000 + 1);
        Set(player, game::var::afterImage, 1, row * 32000 + 2);
        Set(player, game::var::afterImage, 60 + 4 * row, row * 32000 + 3);
        Set(player, game::var::afterImage, 120 + 2 * row, row * 32000 + 4);
    }
    // The script is called directly as a routine, the same way compiled code calls it, with no
    // arguments.
    const ScriptRoutine draw = reinterpret_cast<ScriptRoutine>(g_GameScripts[game::code::vnx_Script_playerDraw].routine);
    int switches = 0;
    GR_Clear(0xFF000000u, 7, 1.0f);
    for (auto _ : state) {
        // The flush below closes the last batch, so the difference counts every batch of one pass;
        // the counter keeps the last pass's figure.
        const int before = GR_BatchCount;
        SValue result;
        draw(player, player, result, 0, nullptr);
        GR_Batch_Flush();
        switches = GR_BatchCount - before;
        benchmark::DoNotOptimize(GR_GetPixel(0, 0));  // waits for the frame
    }
    state.counters["batches"] = switches;
    // GL is released and the earlier GLC mode restored, so later benchmarks do not inherit this
    // context.
    GR_ReleaseGL();
    GLC_SetMode(true, false);
}
BENCHMARK(BM_PlayerDrawNineAfterimagesLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
