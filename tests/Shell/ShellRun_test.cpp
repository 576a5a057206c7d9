// The shell's drive of the runner in this process: starts, frames, and the
// shutdown and start-up of the next run when a game launches another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Load.h"
#include "Devize/Vornic.h"
#include "Graphics/Graphics_View.h"
#include "Shell.h"
#include "headless/Shell_Headless.h"

namespace {

// Each start of either game appends the path it was loaded from, so the launch test can check the
// order launcher, launched, launcher.
std::vector<std::string> g_startedGames;
std::string g_launch, g_launcher;

// The global script of both games: the first start launches the other game.
void vnx_GlobalScript_0(CInstance*, CInstance*) {
    g_startedGames.push_back(RunnerLoadGame_Path());
    // Only the first start launches; the launched game and the returning launcher run this same
    // script, and without the size check every start would launch again.
    if (g_startedGames.size() == 1) klg_player_run(g_launch.c_str(), g_launcher.c_str());
}

const SScriptTableEntry kScripts[] = {{"vnx_GlobalScript_0", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_0)}};

void FillGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kScripts;
}

// Writes the smallest archive that runs vnx_GlobalScript_0: a default header plus a GLOB code list
// naming script 0. Parent folders are created first because the launched game sits in a subfolder.
// Returns the path, ready for a -game argument.
std::string WriteGame(const std::filesystem::path& path) {
    vntools::ArchiveWriter w;
    w.AddHeader(vntools::HeaderDef{});
    w.AddCodeIndexList("GLOB", {0});
    const std::vector<uint8_t> bytes = w.Finish();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

}  // namespace

TEST(ShellRun, ALaunchedGameRunsAndTheLauncherComesBack) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_shellrun_" + std::to_string(getpid()));
    g_launcher = WriteGame(folder / "launcher.ios");
    g_launch = WriteGame(folder / "other" / "launched.ios");
    Code_SetCompiledGame(FillGame);
    Runner_SetCommandLine(("-game \"" + g_launcher + "\"").c_str());
    SShellConfig config;
    config.bundleDirectory = folder.string() + "/";
    config.saveDirectory = config.bundleDirectory;
    // Shell_Run returns only once every run has ended, here the launched game and the launcher it
    // hands back to.
    const int code = Shell_Run(Shell_Headless(), config);
    Code_SetCompiledGame(nullptr);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(code, 0);
    const std::vector<std::string> expected = {g_launcher, g_launch, g_launcher};
    EXPECT_EQ(g_startedGames, expected);
    // Nothing may stay queued for a further run after the launcher's second start.
    EXPECT_FALSE(Runner_NextRunPending());
}

TEST(ShellRun, AFrameIsShownOnlyWhenItAskedToBe) {
    // Static so the capture-less lambda assigned to Present can reach it.
    static int presents = 0;
    SShell shell = Shell_Headless();
    shell.Present = [] { ++presents; };
    struct Case {
        bool requested;
        int presents;
    };
    // The count carries over from case to case: a requested frame adds one present, an unrequested
    // frame adds none, so the expected totals run 0, 1, 1, 2.
    const Case cases[] = {{false, 0}, {true, 1}, {false, 1}, {true, 2}};
    for (const Case& c : cases) {
        GR_PresentRequested = c.requested;
        Shell_PresentIfRequested(shell);
        EXPECT_EQ(presents, c.presents);
        // The request flag reads false after every call, whether or not a frame was presented.
        EXPECT_FALSE(GR_PresentRequested);
    }
}
