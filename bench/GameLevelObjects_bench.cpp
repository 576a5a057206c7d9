// The level objects of a seeded hard-mode catacomb level with the player
// carried 3,000 pixels down: one frame's worth of their own events (every
// Begin Step, Step, End Step and Draw of the spikes, traps, torches, flames,
// decorations, the pulse and the eraser that are live there), run directly
// from the script table (good: under 1 ms).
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
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

namespace {

// Stands in for every built-in named in g_placeholderNames, ignoring its arguments and always
// answering real 0.
void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

// Copies the values so each argument pointer stays valid for the whole call, and passes self as
// both self and other to the built-in found by name.
SValue Call(const char* name, std::initializer_list<SValue> values, CInstance* self = nullptr) {
    int index = -1;
    Function_Find(name, &index);
    SValue* args[8];
    std::vector<SValue> copies(values);
    for (size_t i = 0; i < copies.size(); ++i) args[i] = &copies[i];
    SValue result;
    VM_CallBuiltin(self, self, result, int(copies.size()), index, args);
    return result;
}
// Game variables are addressed as 100000 plus their slot, while built-in variables such as x and y
// use the ids found by BuiltinId.
void SetVar(CInstance* instance, int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
// Scans the null-terminated variable list by name on every call and answers -1 when no entry
// matches, so each Get and Put repeats the scan.
int32_t BuiltinId(const char* name) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) return (*v)->id;
    return -1;
}
double Get(CInstance* instance, const char* name) {
    SValue out;
    Variable_GetOnInstance(instance, BuiltinId(name), ARRAY_INDEX_NONE, &out);
    return out.ToReal();
}
void Put(CInstance* instance, const char* name, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, BuiltinId(name), ARRAY_INDEX_NONE, &v);
}

// Starts the runner at most once per process, in a temporary folder named by the process id, and
// replaces the placeholder built-ins only after InitRunner has run.
bool Started() {
    if (!Runner_GameRunning()) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("vn_level_objects_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Runner_SetDirectories(folder.c_str(), folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
    }
    // These two resets run on every call, including when the runner was already started elsewhere.
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;
    return Runner_GameRunning();
}

// Each object's events run in the order of kEvents, and the objects run in this order.
const char* const kObjects[] = {"objDitherAbove", "hardSpikeController", "objSpike_n", "spikeTrap", "Torch", "TorchFire",
                                "catacombThings", "Cobweb", "Chain", "goalTimeField", "startTimeField"};
const char* const kEvents[] = {"Step_1", "Step_0", "Step_2", "Draw_0"};

// Pairs an object index with the index of one of that object's event routines in g_GameScripts.
struct Run {
    int32_t object;
    int32_t code;
};

// The events of the covered objects, by object index.
std::vector<Run> Events() {
    std::vector<Run> out;
    for (const char* object : kObjects) {
        // The object's index comes from the game's own asset lookup, by name.
        const int32_t index = int32_t(Call("asset_get_index", {SValue::String(object)}).ToReal());
        for (const char* event : kEvents) {
            // For example, Torch with Step_0 gives "vnx_Object_Torch_Step_0".
            const std::string name = std::string("vnx_Object_") + object + "_" + event;
            // An object lacking one of the events adds nothing for it, and every script entry with
            // the matching name is added.
            for (int32_t code = 0; code < g_GameScriptCount; ++code)
                if (name == g_GameScripts[code].name) out.push_back({index, code});
        }
    }
    return out;
}

// Carries the player 3,000 pixels down through free cells, a frame at a time.
bool CarryDown(double depth) {
    // Takes the first player instance; with none, Find gives no instance and the carry fails.
    const SValue id = Call("instance_find", {SValue::Real(game::object::objPlayer_n), SValue::Real(0)});
    CInstance* player = Instance_IdMap.Find(id.ToInt32());
    if (!player) return false;
    const double start = Get(player, "y");
    // Stops at the depth or after 2000 frames; since a frame moves at most 96 pixels, 3000 pixels
    // needs at least 32 frames.
    for (int frame = 0; frame < 2000 && Get(player, "y") < start + depth; ++frame) {
        const double y = Get(player, "y");
        bool placed = false;
        // Tries 16 depths, 6 to 96 pixels down, and at each depth nine columns spreading 16 pixels
        // at a time to either side of 240. The first column clear of sParentSolid wins, and placed
        // then ends the depth loop.
        for (double down = 6; down <= 96 && !placed; down += 6)
            for (double x : {240.0, 224.0, 256.0, 208.0, 272.0, 192.0, 288.0, 176.0, 304.0})
                if (!Call("place_meeting", {SValue::Real(x), SValue::Real(y + down), SValue::Real(game::object::sParentSolid)}, player)
                         .ToBool()) {
                    // Moves both the built-in position and the game's own xx and yy together.
                    Put(player, "x", x);
                    Put(player, "y", y + down);
                    SetVar(player, game::var::xx, x);
                    SetVar(player, game::var::yy, y + down);
                    placed = true;
                    break;
                }
        // With no clear cell in reach, the player is pushed 16 pixels down regardless.
        if (!placed) {
            Put(player, "y", y + 16);
            SetVar(player, game::var::yy, y + 16);
        }
        // Health and the death flag are reset before every tick so the player survives the
        // descent.
        SetGlobal(game::var::playerHp, 4);
        SetGlobal(game::var::death, 0);
        Runner_Tick();
        // Leaving the main room, for example through a level change, ends the carry as a failure.
        if (Room_CurrentIndex != game::room::rmMain) return false;
    }
    return true;
}

void BM_LevelObjectsFrame(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the game did not start");
    // These globals and the seed are set before room_goto, so the level is built with them.
    SetGlobal(game::var::area, 2);
    SetGlobal(game::var::level, 2);
    SetGlobal(game::var::hardMode, 1);
    SetGlobal(game::var::firstBoot, 2);
    SetGlobal(game::var::g_cameraHeight, 284);
    Call("random_set_seed", {SValue::Real(21)});
    Call("room_goto", {SValue::Real(game::room::rmMain)});
    // One tick moves the game into the main room before the carry.
    Runner_Tick();
    if (!CarryDown(3000)) return state.SkipWithError("the player did not get 3000 pixels down");
    const std::vector<Run> events = Events();
    size_t runs = 0;
    for (auto _ : state) {
        runs = 0;
        for (const Run& e : events) {
            // The live instances are gathered again on every iteration, because the previous run
            // of events may have created or destroyed some.
            const int n = int(Call("instance_number", {SValue::Real(e.object)}).ToReal());
            std::vector<CInstance*> live;
            for (int i = 0; i < n; ++i)
                if (CInstance* p = Instance_IdMap.Find(Call("instance_find", {SValue::Real(e.object), SValue::Real(i)}).ToInt32()))
                    if (p->objectIndex == e.object) live.push_back(p);
            for (CInstance* p : live) {
                // Event routines take only self and other; each instance is passed as both.
                reinterpret_cast<void (*)(CInstance*, CInstance*)>(g_GameScripts[e.code].routine)(p, p);
                ++runs;
            }
        }
    }
    // Counts only the event runs of the last iteration.
    state.counters["events"] = double(runs);
}
BENCHMARK(BM_LevelObjectsFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
