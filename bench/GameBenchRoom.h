// What the game benchmarks share: the compiled game started once on its
// generated archive with the placeholder built-ins silenced, built-ins and
// globals set by name or slot, and the menu room emptied of what would follow
// a player, as a quiet stage for the instances a benchmark makes.
#pragma once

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

namespace gamebench {

inline void Silent(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

inline SValue R(double d) { return SValue::Real(d); }
// A built-in by name, run as `self` (and other) when one is given.
inline SValue Call(const char* name, std::vector<SValue> copies, CInstance* self = nullptr) {
    int index = -1;
    Function_Find(name, &index);
    std::vector<SValue*> args;
    for (SValue& c : copies) args.push_back(&c);
    SValue result;
    VM_CallBuiltin(self, self, result, int(copies.size()), index, args.data());
    return result;
}
inline void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
inline void SetBuiltin(CInstance* instance, const char* name, double value) {
    int32_t id = -1;
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) id = (*v)->id;
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, id, ARRAY_INDEX_NONE, &v);
}
inline void DestroyAll(int32_t object) {
    while (true) {
        const SValue id = Call("instance_find", {SValue::Real(object), SValue::Real(0)});
        if (id.ToReal() < 100000) break;
        Call("instance_destroy", {id});
        UpdateActiveLists();
    }
}
inline CInstance* Make(int32_t object, double x, double y) {
    const SValue id = Call("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}

// The running game in the menu room, emptied of what would follow a player.
// The game started once on its archive, placeholders silenced, frames not waited for.
inline bool GameStarted() {
    if (!Runner_GameRunning()) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_game_bench_" + std::to_string(getpid()));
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
    return Runner_GameRunning();
}

inline bool InTheMenuRoom() {
    if (!GameStarted()) return false;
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

}  // namespace gamebench
