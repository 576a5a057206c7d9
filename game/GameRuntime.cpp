/*
 * Holds the state kept around the generated game tables: a flag per script so that each unwritten
 * routine logs only once, the optional hooks for stub and written routines, the archive-file
 * switch, and a null-terminated copy of the board list.
 */
#include "GameRuntime.h"

#include <vector>

#include "Code/Code_Main.h"
#include "Platform/DebugConsole.h"
#include "scripts/Leaderboards.h"

namespace {

GameStubHook s_hook = nullptr;
std::vector<bool> s_logged;
bool s_readsFile = false;

}  // namespace

void Game_Unimplemented(int32_t codeIndex) {
    // Out-of-range code indexes return at once, with no log and no hook call.
    if (codeIndex < 0 || codeIndex >= g_GameScriptCount) return;
    const char* name = g_GameScripts[codeIndex].name;
    // Whenever the size differs from the script count (as after Game_ResetStubLog), every flag is
    // recreated false.
    if (s_logged.size() != size_t(g_GameScriptCount)) s_logged.assign(size_t(g_GameScriptCount), false);
    if (!s_logged[size_t(codeIndex)]) {
        s_logged[size_t(codeIndex)] = true;
        g_pDebugConsole->Output("unimplemented %s\n", name);
    }
    if (s_hook) s_hook(codeIndex, name);
}

void Game_SetStubHook(GameStubHook hook) { s_hook = hook; }

GameRoutineHook g_GameRoutineHook = nullptr;
void Game_SetRoutineHook(GameRoutineHook hook) { g_GameRoutineHook = hook; }
void Game_ResetStubLog() { s_logged.clear(); }

void Game_SetReadsArchiveFile(bool on) { s_readsFile = on; }
bool Game_ReadsArchiveFile() { return s_readsFile; }

const char* const* Game_LowerIsBetterBoards() {
    // Built on the first call; the appended nullptr ends the list.
    static const auto kList = []() {
        std::vector<const char*> list(std::begin(gc::kLowerIsBetterBoards), std::end(gc::kLowerIsBetterBoards));
        list.push_back(nullptr);
        return list;
    }();
    return kList.data();
}
