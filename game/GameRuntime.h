// What the compiled game adds around its generated tables: the record of
// routines not written yet, the switch between the embedded archive and the
// game file, and the descriptor entry the runner is given.
#pragma once
#include <cstdint>

struct SCompiledGameDesc;
struct SCompiledVariable;
struct SCompiledFunctionRef;
struct SScriptTableEntry;

// The script table (generated): g_GameScriptCount entries by code index.
extern const SScriptTableEntry g_GameScripts[];
extern const int32_t g_GameScriptCount;
// The variable and function lists the descriptor hands over (null-terminated).
SCompiledVariable* const* Game_VariableList();
SCompiledFunctionRef* const* Game_FunctionList();

// Fills the runner's descriptor with this game (generated).
void CompiledGame_FillDesc(SCompiledGameDesc& desc);

// A routine not written yet: logs "unimplemented <name>" the first time it runs
// and reports every call to the hook, when one is set.
void Game_Unimplemented(int32_t codeIndex);
using GameStubHook = void (*)(int32_t codeIndex, const char* name);
void Game_SetStubHook(GameStubHook hook);
// Written routines report every run to this hook when one is set (tests count
// the calls of written and generated routines alike).
using GameRoutineHook = void (*)(const char* name);
extern GameRoutineHook g_GameRoutineHook;
void Game_SetRoutineHook(GameRoutineHook hook);
// Forgets which stubs have logged (a new start logs them again).
void Game_ResetStubLog();

// The game's leaderboards that rank the smaller score first (its fastest
// clears), for the service that holds them; null-terminated.
const char* const* Game_LowerIsBetterBoards();

// Development switch: with it on the descriptor hands over no archive and the
// runner reads the game file (games/game.ios) instead of the embedded one.
void Game_SetReadsArchiveFile(bool on);
bool Game_ReadsArchiveFile();
