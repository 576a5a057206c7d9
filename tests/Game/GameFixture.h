// The game fixture: starts the runner on the compiled game and its generated
// archive in this process, records the stubs that run, captures errors and
// counts frames. Until every built-in the game calls is registered, a function
// name the runner does not know gets a placeholder that logs its calls, so the
// game loads; the names that got one are listed after every start.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Graphics/GL_Calls.h"
#include "Function/Kalto_Functions.h"
#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "GamePlaceholders.h"
#include "GameRuntime.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_GameCenter.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

struct SStubCall {
    int32_t code;
    std::string name;
};
inline std::vector<SStubCall> g_stubCalls;
// Written routines, by their trace names (each a literal of the compiled game,
// so a view costs no copy: the level tests run millions).
inline std::vector<std::string_view> g_routineRuns;


class GameStart : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_Startup = SStartupState{};
        g_RunnerOptions = SRunnerOptions{};
        // The phone, as the headless shell tells the game: a test that plays
        // another device sets it after this, and the next test starts as the phone.
        g_KaltoOsType = 3;
        // Play never depends on what is drawn, so the frames are played with
        // their draws and clears logged but not rasterised: a test that reads
        // pixels asks for them (DrawPixels) before it starts the game.
        GLC_SetDrawing(false);
        // The sign-in as a fresh process has it: a test that signed in to a
        // game service leaves its handler installed, and the next test's start
        // would hand the sign-in to the service's application instead.
        GameCenter_Reset();
        g_stubCalls.clear();
        Game_ResetStubLog();
        Game_SetStubHook([](int32_t code, const char* name) { g_stubCalls.push_back({code, name}); });
        g_routineRuns.clear();
        Game_SetRoutineHook([](const char* name) { g_routineRuns.push_back(name); });
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_game_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        Runner_SetDirectories(m_folder.c_str(), m_folder.c_str());
        Code_SetCompiledGame(gamefixture::FillGame);
    }
    void TearDown() override {
        if (m_started) End();
        GLC_SetDrawing(true);
        Runner_ForgetGameDirectories();
        Code_SetCompiledGame(nullptr);
        Game_SetStubHook(nullptr);
        Game_SetRoutineHook(nullptr);
        Game_SetReadsArchiveFile(false);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Starts the game on its embedded archive; the shell's first frame is not run.
    void Start() {
        Runner_SetCommandLine("-game \"games/game.ios\"");
        InitRunner();
        m_started = true;
        m_frames = 0;
    }
    // The frames from here on put their pixels on their targets, for a test
    // that reads them back.
    void DrawPixels() { GLC_SetDrawing(true); }
    // Runs up to n frames while the game runs; answers how many ran.
    int Frames(int n) {
        int ran = 0;
        for (; ran < n && Runner_GameRunning(); ++ran) Runner_Tick();
        m_frames += ran;
        return ran;
    }
    void End() {
        Runner_EndAndReset();
        Runner_ClearFirstRun();
        m_started = false;
    }
    // A fixed random sequence from here on, for tests that run after the game's
    // own randomize has seeded it from the clock.
    void Reseed(double seed) { CallBuiltinNamed("random_set_seed", {SValue::Real(seed)}); }
    int StubCalls(const std::string& name) const {
        int n = 0;
        for (const SStubCall& c : g_stubCalls) n += c.name == name ? 1 : 0;
        return n;
    }
    // Runs of a routine, written or still a stub.
    int RoutineCalls(const std::string& name) const {
        int n = StubCalls(name);
        for (std::string_view r : g_routineRuns) n += r == name ? 1 : 0;
        return n;
    }

    std::filesystem::path m_folder;
    bool m_started = false;
    int m_frames = 0;
};
