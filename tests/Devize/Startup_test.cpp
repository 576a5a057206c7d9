// The whole start sequence with a compiled game: load, preparation, the global
// scripts, the slot tables, the end and a second start in the same process.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

#include "Code/Code_Function.h"
#include "ArchiveFixture.h"
#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Platform/Platform_IOS.h"
#include "BuiltinCall.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TPE.h"
#include "IO/iPad/LoadSave.h"
#include "Object/Object_Main.h"
#include "Run/Run_Frame.h"
#include "Room/Room_Main.h"
#include "Run/Run_Score.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "StartupFixture.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"
#include "Base/IniFile.h"

using namespace vntools;

namespace {

// Labels the start sequence logs; "-debugoutput" prints them.
std::vector<std::string> Steps(const std::vector<std::string>& wanted) {
    std::vector<std::string> seen;
    for (const std::string& line : LogLines::Lines())
        for (const std::string& w : wanted)
            if (line == w) seen.push_back(line);
    return seen;
}

double ReadGlobal(int32_t id) {
    SValue v;
    Variable_GetOnInstance(g_pGlobal, id, ARRAY_INDEX_NONE, &v);
    return v.Kind() == VALUE_REAL ? v.real : -999;
}

}  // namespace

TEST_F(RunnerStart, AGameFileLoadsPreparesStartsAndEnds) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string path = Write("game.ios", w.Finish());
    LogLines log;
    Start("-game \"" + path + "\" -debugoutput log");

    EXPECT_TRUE(Runner_GameRunning());
    EXPECT_EQ(g_game.globalScriptRuns, 1);
    EXPECT_EQ(g_game.globalSelf, g_pGlobal);
    EXPECT_STREQ(g_game.traceName, "vnx_GlobalScript_0");
    EXPECT_EQ(Script_Find("scrNothing"), 0);
    EXPECT_EQ(TimeLine_Find("tlIntro"), 0);
    EXPECT_EQ(Object_Find("objBoot"), 0);
    EXPECT_EQ(Room_Find("rmBoot"), 1);
    EXPECT_EQ(Room_First(), 1);
    EXPECT_EQ(Room_Last(), 0);
    EXPECT_STREQ(RunnerLoadGame_Path(), path.c_str());
    EXPECT_EQ(IOS_LoadedGameName(), path);
    const std::vector<std::string> order = {"Create Error Form", "Get Header Information", "InitVNXFunctions", "Fini",
                                            "Create Window",     "Init Graphics",          "LoadGameData()",   "PrepareGame()",
                                            "Script_Prepare() ", "Run_Start",              "Entering main loop."};
    EXPECT_EQ(Steps(order), order);
    // The built-in groups are registered in their order, each label first.
    const std::string all = log.All();
    EXPECT_LT(all.find("HighScore.."), all.find("Kalto.."));

    RunToEnd();
    EXPECT_FALSE(Runner_GameRunning());
    int code = -1;
    EXPECT_FALSE(Runner_ExitRequested(&code));
    EXPECT_FALSE(Runner_NextRunPending());
    // Everything the run made is gone.
    EXPECT_EQ(g_pGlobal, nullptr);
    EXPECT_EQ(g_FunctionCount, 0);
    EXPECT_EQ(Script_Number(), 0);
    EXPECT_EQ(Room_Number(), 0);
    EXPECT_EQ(Object_Count(), 0);
    EXPECT_EQ(TimeLine_Number(), 0);
    EXPECT_EQ(Code_CompiledGame(), nullptr);
    EXPECT_FALSE(Code_IsCompiled());
}

// A game of the newer format paces by the archive's game speed, not by the
// room's speed (30 in these rooms); an older-format game paces by the room.
TEST_F(RunnerStart, TheArchivesGameSpeedPacesNewerFormatGames) {
    struct SCase {
        bool generation2;
        double gameSpeed;
        int32_t frameSpeed;  // what a frame reports
        bool paced;
        double roomSpeed;  // what room_speed reads
    };
    const SCase cases[] = {
        {true, 60.0, 60, true, 60.0},
        {true, 25.0, 25, true, 25.0},
        {true, 0.0, 60, false, 0.0},  // no target: unpaced; room_speed reads the measured rate
        {true, -5.0, 60, false, 0.0},
        {false, 25.0, 30, true, 30.0},
        // Rates the frame timer cannot count are made usable: too slow is one
        // frame a second, too fast one a microsecond, not a number no target.
        {true, 1e-320, 1, true, 1.0},
        {true, 1e9, 1000000, true, 1000000.0},
        {true, std::numeric_limits<double>::infinity(), 60, false, 0.0},
        {true, std::numeric_limits<double>::quiet_NaN(), 60, false, 0.0},
    };
    for (const SCase& c : cases) {
        ArchiveWriter w = SmallCompiledGame(vntools::ArchiveOptions{c.generation2}, c.gameSpeed);
        const std::string path = Write("game.ios", w.Finish());
        Start("-game \"" + path + "\"");
        ASSERT_TRUE(Runner_GameRunning()) << c.gameSpeed;
        EXPECT_EQ(Run_GameSpeed.enabled, c.generation2) << c.gameSpeed;
        bool paced = false;
        EXPECT_EQ(Run_FrameSpeed(&paced), c.frameSpeed) << c.gameSpeed;
        EXPECT_EQ(paced, c.paced) << c.gameSpeed;
        SValue roomSpeed;
        ASSERT_TRUE(Variable_GetOnInstance(g_pGlobal, Variable_BuiltIn_Find("room_speed"), ARRAY_INDEX_NONE, &roomSpeed));
        if (c.paced) {
            EXPECT_EQ(roomSpeed.real, c.roomSpeed) << c.gameSpeed;
        }
        EXPECT_EQ(Runner_Tick(), c.frameSpeed) << c.gameSpeed;
        End();
    }
}

// working_directory is the folder of the game as started, and files placed
// beside the game are found there; a later start from another folder moves it.
TEST_F(RunnerStart, WorkingDirectoryIsTheFolderOfEachStartedGame) {
    const std::vector<uint8_t> archive = SmallCompiledGame().Finish();
    Write("games/notes.txt", {'a'});
    Write("elsewhere/other.txt", {'b'});
    auto workingDirectory = [] {
        SValue out;
        EXPECT_TRUE(Variable_GetOnInstance(g_pGlobal, Variable_BuiltIn_Find("working_directory"), ARRAY_INDEX_NONE, &out));
        return std::string(out.Kind() == VALUE_STRING && out.pString && out.pString->text ? out.pString->text : "");
    };
    struct SCase {
        const char* folder;
        const char* beside;  // found by the bundle rule
        const char* absent;  // beside the other game, not found
    };
    // The first start, then a restart into a game launched from the first.
    const SCase cases[] = {{"games", "notes.txt", "other.txt"}, {"elsewhere", "other.txt", "notes.txt"}};
    std::string commandLine;
    for (const SCase& c : cases) {
        const std::string path = Write(std::string(c.folder) + "/game.ios", archive);
        if (commandLine.empty()) {
            commandLine = "-game \"" + path + "\"";
        } else {
            g_Startup.nextGamePending = true;
            g_Startup.nextGame = path;
            End();
        }
        Start(commandLine);
        ASSERT_TRUE(Runner_GameRunning()) << c.folder;
        EXPECT_EQ(workingDirectory(), (m_folder / c.folder).string() + "/");
        EXPECT_TRUE(LoadSave_BundleFileExists(c.beside)) << c.folder;
        EXPECT_FALSE(LoadSave_BundleFileExists(c.absent)) << c.folder;
    }
}

// A game ended, then another started by its own command line from another
// folder: working_directory follows each start's archive.
TEST_F(RunnerStart, EachFreshStartTakesItsOwnArchivesFolder) {
    const std::vector<uint8_t> archive = SmallCompiledGame().Finish();
    for (const char* folder : {"first", "second", "first"}) {
        const std::string path = Write(std::string(folder) + "/game.ios", archive);
        Start("-game \"" + path + "\"");
        ASSERT_TRUE(Runner_GameRunning()) << folder;
        SValue out;
        ASSERT_TRUE(Variable_GetOnInstance(g_pGlobal, Variable_BuiltIn_Find("working_directory"), ARRAY_INDEX_NONE, &out));
        ASSERT_EQ(out.Kind(), uint32_t(VALUE_STRING));
        EXPECT_EQ(std::string(out.pString && out.pString->text ? out.pString->text : ""), (m_folder / folder).string() + "/");
        End();
    }
}

// What one game's header switched on does not reach the next game in the
// same process: game end puts every header switch back to its start value.
TEST_F(RunnerStart, GameEndResetsTheHeadersSwitches) {
    // The switches as a fresh process has them, whatever ran before.
    Archive_ResetHeaderSwitches();
    const bool generation2 = g_ArchiveGeneration2, codeLayout = g_NewCodeLayout, objectModel = g_ObjectModel;
    const bool externalCallsOff = g_ExternalCallsOff;
    const int32_t kind = g_HeaderKind;
    ArchiveWriter w = SmallCompiledGame();
    const std::string path = Write("game.ios", w.Finish());
    Start("-game \"" + path + "\" -steam");
    ASSERT_TRUE(Runner_GameRunning());
    ASSERT_TRUE(g_ArchiveGeneration2);
    ASSERT_TRUE(g_ExternalCallsOff);
    ASSERT_TRUE(Run_GameSpeed.enabled);
    End();
    EXPECT_EQ(g_ArchiveGeneration2, generation2);
    EXPECT_EQ(g_NewCodeLayout, codeLayout);
    EXPECT_EQ(g_ObjectModel, objectModel);
    EXPECT_EQ(g_ExternalCallsOff, externalCallsOff);
    EXPECT_EQ(g_HeaderKind, kind);
    EXPECT_EQ(g_GameHeader.data, nullptr);
    EXPECT_FALSE(Run_GameSpeed.enabled);
}

TEST_F(RunnerStart, SlotTablesResolveByNameAndOsTypeIsThePhone) {
    ArchiveWriter w = SmallCompiledGame();
    g_embeddedArchive = w.Finish();
    Start("-game \"games/game.ios\"");
    ASSERT_TRUE(Runner_GameRunning());
    // Game names keep their slots; built-in references take the built-in ids;
    // a reference that names no built-in becomes one more slot.
    EXPECT_EQ(g_gameVariables[0].id, 100000);
    EXPECT_EQ(g_gameVariables[1].id, 100001);
    EXPECT_EQ(g_gameVariables[3].id, Variable_BuiltIn_Find("os_type"));
    EXPECT_EQ(g_gameVariables[4].id, Variable_BuiltIn_Find("x"));
    EXPECT_GE(g_gameVariables[3].id, 0);
    EXPECT_EQ(g_gameVariables[5].id, 100002);
    EXPECT_EQ(ReadGlobal(g_gameVariables[3].id), 3.0);  // os_ios
    int builtinIndex = -1;
    ASSERT_TRUE(Function_Find("test_builtin", &builtinIndex));
    EXPECT_EQ(g_gameFunctions[0].index, builtinIndex);
    EXPECT_EQ(ReadGlobal(100000), 1.0);  // the global script's write, through the slot id
}

// Compiled code calls through a function-list index unchecked: a name that
// matches no built-in stops the load, naming it, before any routine runs.
TEST_F(RunnerStart, AnUnknownFunctionNameStopsTheLoadNamingIt) {
    g_gameListsUnknownFunction = true;
    g_embeddedArchive = SmallCompiledGame().Finish();
    LogLines log;
    Start("-game \"games/game.ios\"");
    EXPECT_FALSE(Runner_GameRunning());
    EXPECT_EQ(g_game.globalScriptRuns, 0);
    EXPECT_EQ(g_gameFunctions[1].index, -1);
    EXPECT_NE(log.All().find("Unable to find function no_such_builtin"), std::string::npos);
}

// Game name k is slot k of the compiled code: a name that lands elsewhere (here
// a name given twice, so the second copy finds the first's slot) stops the load.
TEST_F(RunnerStart, AGameNameOffItsSlotStopsTheLoadNamingIt) {
    g_gameVariableCount = 3;
    const char* saved = g_gameVariables[2].name;
    g_gameVariables[2].name = "counter";
    g_embeddedArchive = SmallCompiledGame().Finish();
    LogLines log;
    Start("-game \"games/game.ios\"");
    g_gameVariables[2].name = saved;
    EXPECT_FALSE(Runner_GameRunning());
    EXPECT_EQ(g_game.globalScriptRuns, 0);
    EXPECT_NE(log.All().find("Variable counter has the id 100000, not its slot 100002"), std::string::npos);
}

// A restart is a full shutdown and start-up in the same process: the second
// start sees the game's original data, not what the first start wrote.
TEST_F(RunnerStart, ASecondStartInTheSameProcessBehavesAsTheFirst) {
    ArchiveWriter w = SmallCompiledGame();
    g_embeddedArchive = w.Finish();

    struct SRun {
        int32_t counterId, layersId, functionIndex;
        bool counterWasUnset;
    };
    std::vector<SRun> runs;
    for (int run = 0; run < 2; ++run) {
        g_game = SGameRecord{};
        Start("-game \"games/game.ios\"");
        ASSERT_TRUE(Runner_GameRunning()) << "run " << run;
        EXPECT_EQ(g_game.globalScriptRuns, 1);
        runs.push_back(SRun{g_gameVariables[0].id, g_gameVariables[5].id, g_gameFunctions[0].index,
                            g_game.counterWasUnset});
        RunToEnd();
    }
    EXPECT_EQ(runs[0].counterId, runs[1].counterId);
    EXPECT_EQ(runs[0].layersId, runs[1].layersId);
    EXPECT_EQ(runs[0].functionIndex, runs[1].functionIndex);
    // The global instance of the second run is a new one: nothing of the first run's globals.
    EXPECT_TRUE(runs[0].counterWasUnset);
    EXPECT_TRUE(runs[1].counterWasUnset);
}

// Each start begins from the same whole-game state, whatever the game before
// it in the process left: the application surface is made in the first frame
// at the game's window size (the headless display has no size), and score,
// lives, health and the surface's draw switch are at their start values.
TEST_F(RunnerStart, EachStartMakesTheApplicationSurfaceAtTheGamesWindowSize) {
    ArchiveWriter w = SmallCompiledGame();
    g_embeddedArchive = w.Finish();
    for (int run = 0; run < 2; ++run) {
        Start("-game \"games/game.ios\"");
        ASSERT_TRUE(Runner_GameRunning()) << "run " << run;
        EXPECT_EQ(Run_Score, 0) << "run " << run;
        EXPECT_EQ(Run_Lives, -1) << "run " << run;
        EXPECT_EQ(Run_Health, 100.0) << "run " << run;
        EXPECT_TRUE(GR_AppSurfaceDrawEnabled) << "run " << run;
        Runner_Tick();
        ASSERT_TRUE(Runner_GameRunning()) << "run " << run;
        EXPECT_TRUE(GR_Surface_Exists(GR_ApplicationSurface)) << "run " << run;
        EXPECT_EQ(GR_Surface_GetWidth(GR_ApplicationSurface), 320) << "run " << run;
        EXPECT_EQ(GR_Surface_GetHeight(GR_ApplicationSurface), 568) << "run " << run;
        // What the game changes, for the next start to put back.
        EXPECT_EQ(CallReal("surface_resize", {SValue::Real(GR_ApplicationSurface), SValue::Real(100), SValue::Real(60)}), 1);
        CallBuiltinNamed("application_surface_draw_enable", {SValue::Real(0)});
        Run_Score = 50;
        Run_Lives = 3;
        Run_Health = 20;
        Runner_Tick();
        EXPECT_EQ(GR_Surface_GetWidth(GR_ApplicationSurface), 100) << "run " << run;
        End();
    }
}

TEST_F(RunnerStart, AMissingGameIsReportedAndNothingElseStarts) {
    const std::string missing = (m_folder / "nothere.ios").string();
    LogLines log;
    Start("-game \"" + missing + "\" -debugoutput log");
    EXPECT_EQ(std::string(Platform_LastMessage()), "Unable to find game!!: " + missing);
    // The load still ends as every load does: the platform hears the name, then the push set-up runs.
    EXPECT_EQ(IOS_LoadedGameName(), missing);
    EXPECT_EQ(log.Count("Push notifications disabled."), 1);
    EXPECT_FALSE(Runner_GameRunning());
    EXPECT_EQ(g_game.globalScriptRuns, 0);
    for (const char* step : {"Get Resolution", "InitVNXFunctions", "Init Graphics", "LoadGameData()", "Entering main loop."})
        EXPECT_EQ(log.Count(step), 0) << step;
    int code = 0;
    EXPECT_TRUE(Runner_ExitRequested(&code));
    EXPECT_EQ(code, 1);
    End();
    EXPECT_FALSE(Runner_NextRunPending());
}

// A launched game that cannot load ends, and the runner goes back to the game
// that launched it instead of stopping.
TEST_F(RunnerStart, ALaunchedGameThatCannotLoadReturnsToItsLauncher) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string launcher = Write("launcher.ios", w.Finish());
    const std::string missing = (m_folder / "other" / "missing.ios").string();
    Start("-game \"" + launcher + "\"");
    ASSERT_TRUE(Runner_GameRunning());
    klg_player_run(missing.c_str(), launcher.c_str());
    RunToEnd();
    ASSERT_TRUE(Runner_NextRunPending());
    EXPECT_EQ(g_Startup.commandLine, "-game \"" + missing + "\" -exit \"" + launcher + "\"");
    EXPECT_STREQ(GetSaveDirectory(), (m_folder / "other").string().append("/").c_str());

    Start(g_Startup.commandLine);
    EXPECT_FALSE(Runner_GameRunning());
    int code = 0;
    EXPECT_FALSE(Runner_ExitRequested(&code));
    End();
    ASSERT_TRUE(Runner_NextRunPending());
    EXPECT_EQ(g_Startup.commandLine, "-game \"" + launcher + "\"");
    EXPECT_STREQ(GetSaveDirectory(), (m_folder.string() + "/").c_str());

    g_game = SGameRecord{};
    Start(g_Startup.commandLine);
    EXPECT_TRUE(Runner_GameRunning());
    EXPECT_EQ(g_game.globalScriptRuns, 1);
}

TEST_F(RunnerStart, HeadlessRunsEndAfterTheFirstRoomWithTheGamesCode) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string path = Write("game.ios", w.Finish());
    Start("-game \"" + path + "\" -headless");
    EXPECT_TRUE(g_ErrorHeadless);
    EXPECT_EQ(g_game.globalScriptRuns, 1);
    Runner_Tick();
    EXPECT_FALSE(Runner_GameRunning());
    EXPECT_EQ(Run_ExitCode, 0);
    int code = 0;
    EXPECT_FALSE(Runner_ExitRequested(&code));
}

TEST_F(RunnerStart, TheGamesEndCodeIsTheExitCode) {
    ArchiveWriter w = SmallCompiledGame();
    g_embeddedArchive = w.Finish();
    g_globalScriptEndsWith = 3;
    Start("-game \"games/game.ios\"");
    Runner_Tick();
    EXPECT_FALSE(Runner_GameRunning());
    EXPECT_EQ(Run_ExitCode, 3);
    int code = 0;
    EXPECT_FALSE(Runner_ExitRequested(&code));
}

TEST_F(RunnerStart, AFailingPrepareStepShowsItsMessageAndTheLoopIsNotEntered) {
    ArchiveWriter w = SmallCompiledGame();
    w.AddScript(ScriptDef{"scrUnbound", 40});  // no routine at code index 40
    const std::string path = Write("game.ios", w.Finish());
    LogLines log;
    Start("-game \"" + path + "\"");
    EXPECT_STREQ(Platform_LastMessage(), "Failed to compile the scripts.");
    EXPECT_EQ(log.Count("Entering main loop."), 0);
    EXPECT_FALSE(Runner_GameRunning());
    int code = 0;
    EXPECT_TRUE(Runner_ExitRequested(&code));
    EXPECT_EQ(code, 1);
}

TEST_F(RunnerStart, OptionsBesideTheGameAreRead) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string path = Write("game.ios", w.Finish());
    const std::string ini =
        "[iOS]\nOrientLandscape=False\nOrientLandscapeFlipped=0\nOrientPortrait=True\nOrientPortraitFlipped=maybe\n"
        "iosSplashTime=2\nDebug=1\nTrace=1\n";
    Write("options.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    Start("-game \"" + path + "\"");
    ASSERT_NE(RunnerLoadGame_Options(), nullptr);
    EXPECT_EQ(IOS_GetOrientationMask(), 4);  // portrait only
    EXPECT_EQ(Shell_SplashTime, 2000000);
    EXPECT_TRUE(g_RunnerOptions.debugMode);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 2);
    EXPECT_TRUE(g_RunnerOptions.scriptTrace);
}

TEST(SplashOptions, TheSplashTimeIsTheIosKeyElseTheTvosKeyElseHalfASecond) {
    struct Case {
        const char* tvos;  // "SplashTime" of "tvOS", null for none
        const char* ios;   // "iosSplashTime" of "iOS"
        int64_t micros;
    } cases[] = {
        {nullptr, nullptr, 500000},
        {"3", nullptr, 3000000},
        {"3", "1", 1000000},
        {nullptr, "0", 0},
    };
    for (const Case& c : cases) {
        Shell_SplashTime = 7;  // the run before's value never survives
        IniFile ini;
        if (c.tvos) IniFile_SetKey(&ini, "tvOS", "SplashTime", c.tvos);
        if (c.ios) IniFile_SetKey(&ini, "iOS", "iosSplashTime", c.ios);
        Runner_ReadSplashOptions(&ini);
        EXPECT_EQ(Shell_SplashTime, c.micros) << (c.tvos ? c.tvos : "-") << " " << (c.ios ? c.ios : "-");
    }
    Shell_SplashTime = 500000;
}

TEST_F(RunnerStart, ALaunchedGameOnlyAddsItsOrientationsToTheFirstOptions) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string launcher = Write("game.ios", w.Finish());
    const std::string first = "[iOS]\nOrientLandscape=True\nDebug=0\nKeep=first\n";
    Write("options.ini", std::vector<uint8_t>(first.begin(), first.end()));
    const std::string launched = Write("other/game.ios", w.Finish());
    const std::string second = "[iOS]\nOrientLandscape=False\nKeep=second\n";
    Write("other/options.ini", std::vector<uint8_t>(second.begin(), second.end()));

    Start("-game \"" + launcher + "\"");
    klg_player_run(launched.c_str(), launcher.c_str());
    RunToEnd();
    Start(g_Startup.commandLine);
    ASSERT_TRUE(Runner_GameRunning());
    IniFile* options = RunnerLoadGame_Options();
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->FindKey("iOS", "OrientLandscape"), "False");
    EXPECT_STREQ(options->FindKey("iOS", "Keep"), "first");
}

TEST_F(RunnerStart, TheDebugSideFileBesideTheGameIsKept) {
    ArchiveWriter w = SmallCompiledGame();
    const std::string path = Write("game.ios", w.Finish());
    ArchiveWriter side;
    side.AddRawChunk("DBGI", {1, 2, 3, 4});
    side.AddRawChunk("INST", {2, 0, 0, 0, 9, 9, 9, 9});
    side.AddRawChunk("SCPT", {5, 6, 7, 8});
    side.AddRawChunk("JUNK", {0, 0, 0, 0});
    Write("game.kldebug", side.Finish());
    Start("-game \"" + path + "\"");
    const SDebugSideFile& debug = RunnerLoadGame_DebugFile();
    ASSERT_NE(debug.dbgi, nullptr);
    EXPECT_EQ(debug.dbgi[0], 1);
    EXPECT_EQ(debug.instCount, 2u);
    ASSERT_NE(debug.inst, nullptr);
    EXPECT_EQ(debug.inst[0], 9);
    ASSERT_NE(debug.scpt, nullptr);
    EXPECT_EQ(debug.scpt[0], 5);
    End();
    EXPECT_EQ(RunnerLoadGame_DebugFile().dbgi, nullptr);
}

// A path without a folder reads no options file; a file name without an
// extension looks for no debug side file.
TEST_F(RunnerStart, PathsWithoutFolderOrExtensionLookForNoSideFiles) {
    // No bundle folder: the path stays as given, read from the working directory.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    Runner_SetDirectories("", "");
    struct SBack {
        std::filesystem::path folder;
        ~SBack() { std::filesystem::current_path(folder); }
    } back{before};
    ArchiveWriter w = SmallCompiledGame();
    Write("game", w.Finish());
    const std::string ini = "[iOS]\nDebug=1\n";
    Write("options.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    Write("game.kldebug", std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0});
    LogLines log;
    Start("-game game -debugoutput log");
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(RunnerLoadGame_Options(), nullptr);
    EXPECT_FALSE(g_RunnerOptions.debugMode);
    EXPECT_EQ(log.Count("Checking if INIFile exists"), 0);
    EXPECT_EQ(RunnerLoadGame_DebugFile().size, 0u);
}
