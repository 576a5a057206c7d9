// A small compiled game for the start-up tests: a script table of a few
// routines, the variable and function lists, and a fixture that starts and
// ends the runner in this process as the shell does.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_ScriptObject.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_Message.h"
#include "Run/Run_State.h"

// What the compiled routines saw, per start.
struct SGameRecord {
    int globalScriptRuns = 0;
    bool counterWasUnset = false;  // slot 0 of the global instance held nothing when the global script began
    CInstance* globalSelf = nullptr;
    const char* traceName = nullptr;  // the call-trace head's name while the global script ran
};
inline SGameRecord g_game;
inline SCallTraceFrame* g_gameCallTrace = nullptr;
inline std::vector<uint8_t> g_embeddedArchive;  // the archive the descriptor hands over; empty: none
inline int32_t g_gameVariableCount = 2;
inline int32_t g_globalScriptEndsWith = -1;  // >= 0: the global script calls game_end with this code

inline void vnx_GlobalScript_0(CInstance* self, CInstance*) {
    SCallTraceFrame frame{g_gameCallTrace, "vnx_GlobalScript_0", 2};
    g_gameCallTrace = &frame;
    ++g_game.globalScriptRuns;
    g_game.globalSelf = self;
    g_game.traceName = g_gameCallTrace ? g_gameCallTrace->name : nullptr;
    SValue* counter = g_pGlobal->GetOrAddSlot(0);
    g_game.counterWasUnset = counter->Kind() == VALUE_UNSET || counter->Kind() == VALUE_UNDEFINED;
    counter->SetReal(1);
    if (g_globalScriptEndsWith >= 0) {
        SValue code = SValue::Real(g_globalScriptEndsWith);
        game_end_native(1, &code);
    }
    g_gameCallTrace = frame.previous;
}

inline SValue& vnx_Script_scrNothing(CInstance*, CInstance*, SValue& result, int, SValue**) { return result; }

// Code index 0 is the script, 1 the global script.
inline const SScriptTableEntry kGameScripts[] = {
    {"vnx_Script_scrNothing", reinterpret_cast<CodeRoutine>(&vnx_Script_scrNothing)},
    {"vnx_GlobalScript_0", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_0)},
};

inline SCompiledVariable g_gameVariables[] = {
    {"counter", 0}, {"bonus", 1}, {"extra", 2}, {"os_type", -1}, {"x", -1}, {"__layers", -1},
};
// The list as the game's data holds it: the game names, then the built-in references.
inline std::vector<SCompiledVariable*> GameVariableList() {
    std::vector<SCompiledVariable*> list;
    for (int32_t i = 0; i < g_gameVariableCount; ++i) list.push_back(&g_gameVariables[i]);
    for (int i = 3; i < 6; ++i) list.push_back(&g_gameVariables[i]);
    list.push_back(nullptr);
    return list;
}
inline std::vector<SCompiledVariable*> g_gameVariableList;

inline SCompiledFunctionRef g_gameFunctions[] = {{"test_builtin", 0}, {"no_such_builtin", 0}};
inline bool g_gameListsUnknownFunction = false;  // the list holds "no_such_builtin" too
inline SCompiledFunctionRef* g_gameFunctionList[] = {&g_gameFunctions[0], nullptr, nullptr};

inline void TestBuiltin(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(7); }

inline void FillTestGame(SCompiledGameDesc& desc) {
    desc.archive = g_embeddedArchive.empty() ? nullptr : g_embeddedArchive.data();
    desc.archiveSize = uint32_t(g_embeddedArchive.size());
    desc.globalCount = g_gameVariableCount;
    desc.instanceCount = g_gameVariableCount;
    desc.scriptCount = 2;
    g_gameVariableList = GameVariableList();
    desc.variables = g_gameVariableList.data();
    g_gameFunctionList[1] = g_gameListsUnknownFunction ? &g_gameFunctions[1] : nullptr;
    desc.functions = g_gameFunctionList;
    desc.scripts = kGameScripts;
    desc.callTraceHead = &g_gameCallTrace;
    // Stands in for a built-in group: registered before the groups are.
    Code_RegisterBuiltin("test_builtin", TestBuiltin, 0);
}

// The small complete game: header with the room order, options, a script, a
// timeline, an object, two rooms and the global script.
inline vntools::ArchiveWriter SmallCompiledGame(vntools::ArchiveOptions options = {}, double gameSpeed = 60.0) {
    vntools::ArchiveWriter w(options);
    vntools::HeaderDef header;
    header.gameSpeed = gameSpeed;
    header.windowWidth = 320;
    header.windowHeight = 568;
    header.roomOrder = {1, 0};
    w.AddHeader(header);
    w.AddOptions(vntools::OptionsDef{});
    w.AddScript(vntools::ScriptDef{"scrNothing", 0});
    w.AddCodeIndexList("GLOB", {1});
    vntools::TimeLineDef timeline;
    timeline.name = "tlIntro";
    timeline.moments = {{0, 0}};
    w.AddTimeLine(timeline);
    vntools::ObjectDef object;
    object.name = "objBoot";
    w.AddObject(object);
    vntools::RoomDef second;
    second.name = "rmPlay";
    vntools::RoomDef first;
    first.name = "rmBoot";
    w.AddRoom(second);
    w.AddRoom(first);
    return w;
}

// Starts and ends the runner as the shell does, one start per call.
class RunnerStart : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_game = SGameRecord{};
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        g_embeddedArchive.clear();
        g_gameVariableCount = 2;
        g_globalScriptEndsWith = -1;
        g_gameListsUnknownFunction = false;
        for (SCompiledVariable& v : g_gameVariables) v.id = (&v - g_gameVariables) < 3 ? int32_t(&v - g_gameVariables) : -1;
        for (SCompiledFunctionRef& f : g_gameFunctions) f.index = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_startup_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        Runner_SetDirectories(m_folder.c_str(), m_folder.c_str());
        Code_SetCompiledGame(FillTestGame);
    }
    void TearDown() override {
        if (m_started) End();
        // A launched game's folders stay in force until forgotten.
        Runner_ForgetGameDirectories();
        Code_SetCompiledGame(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path.string();
    }

    void Start(const std::string& commandLine) {
        Runner_SetCommandLine(commandLine.c_str());
        InitRunner();
        m_started = true;
    }
    // The shell's drive after the start: frames while the game runs, then the end.
    void RunToEnd() {
        for (int frame = 0; frame < 10 && Runner_GameRunning(); ++frame) Runner_Tick();
        End();
    }
    void End() {
        Runner_EndAndReset();
        Runner_ClearFirstRun();
        m_started = false;
    }

    std::filesystem::path m_folder;
    bool m_started = false;
};
