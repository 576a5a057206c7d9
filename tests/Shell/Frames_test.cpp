// The frame driver on the headless shell and the virtual clock: the start-up
// states and their refresh count, the measured display rate, the backbuffer
// sizes, game ends with and without the in-place restart, fatal errors, and
// input through the shell's event queue. Frames are counted, never timed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Run/Run_Frame.h"
#include "Platform/Platform_IOS.h"
#include "Shell.h"
#include "Shell_Touch.h"
#include "headless/Shell_Headless.h"

namespace {

int g_globalRuns = 0;
bool g_failOnStart = false;

void vnx_GlobalScript_0(CInstance*, CInstance*) {
    ++g_globalRuns;
    if (g_failOnStart) VM_Error("the game broke");
}

const SScriptTableEntry kScripts[] = {{"vnx_GlobalScript_0", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_0)}};

void FillGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kScripts;
}

class ShellFrames : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_frames_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        g_globalRuns = 0;
        g_failOnStart = false;
        IO_Quit();
        Code_SetCompiledGame(FillGame);
    }
    void TearDown() override {
        Code_SetCompiledGame(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A game of one room (so it runs until stopped), or of none (it ends at once).
    std::string WriteGame(bool withRoom, int speed = 60) {
        vntools::ArchiveWriter w;
        vntools::HeaderDef header;
        if (withRoom) header.roomOrder = {0};
        header.gameSpeed = speed;  // the newer format paces by the archive's game speed
        w.AddHeader(header);
        w.AddCodeIndexList("GLOB", {0});
        if (withRoom) {
            vntools::RoomDef room;
            room.name = "rmOnly";
            room.speed = speed;
            w.AddRoom(room);
        }
        const std::vector<uint8_t> bytes = w.Finish();
        const std::filesystem::path path = m_folder / "game.ios";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    int Run(const std::string& game, SShellConfig config, const SShell& shell = Shell_Headless()) {
        Runner_SetCommandLine(("-game \"" + game + "\"").c_str());
        config.bundleDirectory = m_folder.string() + "/";
        config.saveDirectory = config.bundleDirectory;
        const int code = Shell_Run(shell, config);
        // An error nobody asked for fails the test.
        if (!g_failOnStart) {
            EXPECT_TRUE(Shell_Headless_Alerts().empty()) << Shell_Headless_Alerts().front();
        }
        return code;
    }

    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(ShellFrames, StartUpMeasuresThenRunsOneFramePerRefresh) {
    SShellConfig config;
    config.frames = 5;
    EXPECT_EQ(Run(WriteGame(true), config), 0);
    const SShellFrameState& f = Shell_FrameState();
    EXPECT_EQ(f.runnerStarts, 1);
    EXPECT_EQ(f.gameFrames, 5);
    // Splash, splash shown, 20 measuring refreshes (ten skipped, ten samples),
    // the start with its nested first frame, then one frame per refresh.
    EXPECT_EQ(f.refreshes, 2 + 20 + 1 + 5);
    EXPECT_NEAR(f.displayRate, 60.0, 0.01);  // the headless display's refreshes are 1/60 s apart
    EXPECT_FALSE(f.displayLinkInUse);        // headless frames are driven by the timer
    EXPECT_EQ(g_globalRuns, 1);
}

// The measured rate, not the default, is the display rate the frame pacing
// reads: displays of 50 and 75 Hz on the virtual clock measure as such, and
// with the display link a 25 frames-per-second room is shown every second
// refresh of the one, every third of the other (at 60 Hz, 2.4 refreshes a
// frame, it is left to the timer's wait: one refresh a frame).
TEST_F(ShellFrames, TheVirtualDisplaysRefreshesAreMeasuredAndPaceTheFrames) {
    const struct {
        int64_t refreshMicroseconds;
        double rate;
        int speed;
        int64_t interval;
    } displays[] = {{16667, 60.0, 30, 2}, {20000, 50.0, 25, 2}, {13333, 75.0, 25, 3}, {16667, 60.0, 25, 1}};
    for (const auto& d : displays) {
        SCOPED_TRACE(std::to_string(d.refreshMicroseconds) + " us, room speed " + std::to_string(d.speed));
        SShell vsynced = Shell_Headless();
        vsynced.DisplayLinkSupported = [] { return true; };
        SShellConfig config;
        config.frames = 3;
        config.virtualRefreshMicroseconds = d.refreshMicroseconds;
        EXPECT_EQ(Run(WriteGame(true, d.speed), config, vsynced), 0);
        const SShellFrameState& f = Shell_FrameState();
        EXPECT_NEAR(f.displayRate, d.rate, 0.01);
        EXPECT_EQ(Run_DisplayRefreshRate, f.displayRate);
        EXPECT_EQ(f.animationFrameInterval, d.interval);
    }
}

// On the real clock. Without vsync the refreshes are the 1/120 s timer's
// ticks, timed while the display opens: the start-up goes from the shown
// splash through one measuring refresh to the start, with the timer's rate.
// With vsync the refreshes themselves are timed: twenty of them.
bool g_vsync = false;

TEST_F(ShellFrames, TheRealClockMeasuresTheTimerWhileTheDisplayOpensUnlessVsyncPacesTheRefreshes) {
    const struct {
        bool vsync;
        int measuringRefreshes;
    } cases[] = {{false, 1}, {true, 20}};
    for (const auto& c : cases) {
        SShell shell = Shell_Headless();
        shell.virtualClock = false;
        g_vsync = c.vsync;
        shell.DisplayLinkSupported = [] { return g_vsync; };
        SShellConfig config;
        config.frames = 2;
        EXPECT_EQ(Run(WriteGame(true), config, shell), 0) << c.vsync;
        const SShellFrameState& f = Shell_FrameState();
        EXPECT_EQ(f.gameFrames, 2) << c.vsync;
        EXPECT_EQ(f.displayLinkInUse, c.vsync);
        // Splash, splash shown, measuring, the start, then one frame a refresh.
        // Under vsync a gap the clock cannot tell from none (refreshes less
        // than a microsecond apart on a fast machine) is passed over like a
        // late one, and the measuring takes a refresh more for it.
        if (c.vsync) {
            EXPECT_GE(f.refreshes, 2 + c.measuringRefreshes + 1 + 2);
        } else {
            EXPECT_EQ(f.refreshes, 2 + c.measuringRefreshes + 1 + 2);
        }
        // Refreshes right after one another under vsync here (the present
        // does not wait): only their count is known. The timer's ticks give
        // its rate, lower only where a busy machine wakes the measuring late
        // (gaps of 0.05 s and more are passed over).
        if (!c.vsync) {
            EXPECT_LE(f.displayRate, 132.0);
            EXPECT_GT(f.displayRate, 20.0);
            // Whatever the machine did, the rate is the ticks' own mean, not
            // the display rate the shell starts from.
            EXPECT_NE(f.displayRate, 60.0);
        }
    }
}

TEST_F(ShellFrames, TheBackbufferTakesTheDisplaysSizeAtStart) {
    const struct {
        int width, height;
    } displays[] = {{320, 568}, {1125, 2436}, {1536, 2048}};
    for (const auto& d : displays) {
        SShellConfig config;
        config.frames = 1;
        config.displayWidth = d.width;
        config.displayHeight = d.height;
        EXPECT_EQ(Run(WriteGame(true), config), 0);
        EXPECT_EQ(Shell_FrameState().backbufferWidth, d.width);
        EXPECT_EQ(Shell_FrameState().backbufferHeight, d.height);
        EXPECT_NE(TexturesM_CurrentFramebuffer(), 0u);  // the screen handed to the graphics core
        EXPECT_EQ(IOS_GetStatusBarOrientation(), 1);  // portrait
    }
}

TEST_F(ShellFrames, AGameEndStopsUnlessTheRunnerRestartsInPlace) {
    const std::string game = WriteGame(false);
    SShellConfig config;
    EXPECT_EQ(Run(game, config), 0);
    EXPECT_EQ(Shell_FrameState().runnerStarts, 1);

    g_globalRuns = 0;
    config.restartOnEnd = true;
    config.frames = 3;
    EXPECT_EQ(Run(game, config), 0);
    const SShellFrameState& f = Shell_FrameState();
    EXPECT_EQ(f.runnerStarts, 3);
    EXPECT_EQ(g_globalRuns, 3);
    // No splash and no measuring after the first start: two refreshes a run.
    EXPECT_EQ(f.refreshes, 2 + 20 + 2 * 3);
    EXPECT_TRUE(klg_player_restarted());
}

TEST_F(ShellFrames, AFatalErrorEndsTheGameWithCodeOneAndItsAlert) {
    g_failOnStart = true;
    SShellConfig config;
    config.frames = 50;
    EXPECT_EQ(Run(WriteGame(true), config), 1);
    const std::vector<std::string>& alerts = Shell_Headless_Alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.back().find("the game broke"), std::string::npos);
    EXPECT_LT(Shell_FrameState().gameFrames, 50);
}

TEST_F(ShellFrames, InputFromTheEventQueueReachesTheTouchDevices) {
    SShellInputEvent down;
    down.kind = SShellInputEvent::MouseDown;
    down.x = 100.5f;
    down.y = 200.25f;
    Shell_Headless_Push(down);
    SShellInputEvent finger;
    finger.kind = SShellInputEvent::TouchDown;
    finger.id = 7;
    finger.x = 10;
    finger.y = 20;
    Shell_Headless_Push(finger);
    SShellConfig config;
    config.frames = 2;
    EXPECT_EQ(Run(WriteGame(true), config), 0);
    // The run has ended (the input state with it); the touch table still
    // holds both presses as the last refresh published them.
    EXPECT_GE(Touch_DeviceRecord(0), 0);
    EXPECT_GE(Touch_DeviceRecord(1), 0);
    EXPECT_EQ(Touch_List()[0].device, 0);
    EXPECT_EQ(Touch_List()[0].x, 100);
    EXPECT_EQ(Touch_List()[0].y, 200);
    EXPECT_EQ(Touch_List()[1].device, 1);
    EXPECT_EQ(Touch_List()[1].x, 10);
}

TEST_F(ShellFrames, TheLastFrameIsSavedAsAPng) {
    SShellConfig config;
    config.frames = 2;
    config.lastFramePng = (m_folder / "last.png").string();
    EXPECT_EQ(Run(WriteGame(true), config), 0);
    std::ifstream png(config.lastFramePng, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// ---- the touch table ---------------------------------------------------------------

namespace {

class TouchTable : public testing::Test {
protected:
    void SetUp() override {
        IO_Quit();
        Touch_Reset(2.0f);
    }
};

}  // namespace

TEST_F(TouchTable, ATapIsDownForOneFrame) {
    Touch_Tap(10.6, 20.2);
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 1);
    EXPECT_EQ(g_InputState.deviceX[0], 21);  // pixels: points x 2, truncated
    const std::vector<int> down = {1, 0, 0};
    for (int expected : down) {
        Touch_Pass();
        EXPECT_EQ((IO_GetRawButtons(0) & 1), expected);
    }
    EXPECT_FALSE(Touch_AnyInUse());
}

TEST_F(TouchTable, ATapWhileAFingerIsDownIsIgnored) {
    Touch_Began(1, 5, 5);
    Touch_Pass();
    Touch_Tap(50, 50);
    EXPECT_EQ((IO_GetRawButtons(1) & 1), 0);
    EXPECT_EQ(Touch_DeviceRecord(1), -1);
}

TEST_F(TouchTable, FingersTakeTheLowestFreeDevice) {
    Touch_Began(1, 1, 1);
    Touch_Began(2, 2, 2);
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 1);
    EXPECT_EQ((IO_GetRawButtons(1) & 1), 1);
    Touch_Pass();
    Touch_Ended(1);
    Touch_Pass();
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 0);
    EXPECT_EQ((IO_GetRawButtons(1) & 1), 1);
    Touch_Began(3, 3, 3);
    EXPECT_EQ(Touch_DeviceRecord(0), 0);  // the third finger takes device 0 (and the freed record)
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 1);
}

TEST_F(TouchTable, AStillFingerKeepsItsEntryAndAClickWithinARefreshIsATap) {
    Touch_Began(1, 7.9, 3.5);
    for (int frame = 0; frame < 3; ++frame) {
        Touch_Pass();
        EXPECT_EQ(Touch_List()[0].x, 14) << frame;  // truncated to a point first, then scaled
        EXPECT_EQ(Touch_List()[0].device, 0);
    }
    Touch_Ended(1);
    Touch_Pass();
    EXPECT_FALSE(Touch_AnyInUse());

    Touch_Began(2, 1, 1);
    Touch_Ended(2);  // released before any pass saw it
    Touch_Pass();
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 1);
    Touch_Pass();
    EXPECT_EQ((IO_GetRawButtons(0) & 1), 0);
}

TEST_F(TouchTable, ThePastTheLimitsAreIgnored) {
    for (int i = 0; i < 65; ++i) Touch_Began(100 + i, i, i);
    for (int d = 0; d < 10; ++d) EXPECT_EQ((IO_GetRawButtons(d) & 1), 1);
    // Records 11 to 64 hold no device; the 65th touch has no record.
    Touch_Ended(164);
    Touch_Ended(110);  // a record without a device: no down word changes
    Touch_Pass();
    for (int d = 0; d < 10; ++d) EXPECT_EQ((IO_GetRawButtons(d) & 1), 1);
    EXPECT_EQ(Touch_List()[10].device, -1);
}

// ---- the launch splash ----------------------------------------------------------------

TEST_F(ShellFrames, TheSplashIsFoundByDeviceThenByAspectThenByName) {
    const std::vector<uint8_t> png = vntools::EncodePNG(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu));
    const auto put = [&](const std::string& name) {
        std::filesystem::create_directories((m_folder / name).parent_path());
        std::ofstream(m_folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    };
    const auto splashLine = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (line.rfind("ES2 ", 0) == 0) return line;
        return std::string();
    };
    const std::string game = WriteGame(true);
    SShellConfig config;
    config.frames = 1;
    {
        // No launch image at all: the bundle's portrait splash.
        put("games/splash_portrait.png");
        LogLines log;
        EXPECT_EQ(Run(game, config), 0);
        EXPECT_EQ(splashLine(LogLines::Lines()), "ES2 fallback to splash.png");
    }
    {
        // An unlisted model (code 1) without its image: the backbuffer is still
        // 1024 x 768 (ratio above 0.65), so the large tablet's portrait image.
        IOS_SetDeviceModel("Desktop1,1");
        put("LaunchImage-700-Portrait@2x~ipad.png");
        LogLines log;
        EXPECT_EQ(Run(game, config), 0);
        EXPECT_EQ(splashLine(LogLines::Lines()), "ES2 rendering " + (m_folder / "LaunchImage-700-Portrait@2x~ipad.png").string());
    }
    {
        IOS_SetDeviceModel(nullptr);  // the phone of code 4
        put("LaunchImage-700-568h@2x.png");
        LogLines log;
        EXPECT_EQ(Run(game, config), 0);
        EXPECT_EQ(splashLine(LogLines::Lines()), "ES2 rendering " + (m_folder / "LaunchImage-700-568h@2x.png").string());
    }
}

// ---- display link and timer ----------------------------------------------------------------

namespace {
bool WithDisplayLink() { return true; }
}  // namespace

TEST_F(ShellFrames, TheDisplayLinkPacesByRefreshesAndTheTimingMethodSwitchesItOff) {
    SShell vsynced = Shell_Headless();
    vsynced.DisplayLinkSupported = WithDisplayLink;
    SShellConfig config;
    config.frames = 4;
    // A 30 frames-per-second room on a 60 Hz display: every second refresh.
    EXPECT_EQ(Run(WriteGame(true, 30), config, vsynced), 0);
    EXPECT_TRUE(Shell_FrameState().displayLinkInUse);
    EXPECT_EQ(Shell_FrameState().animationFrameInterval, 2);

    Run_TimingMethod = 0;  // display_set_timing_method(0): the timer instead
    EXPECT_EQ(Run(WriteGame(true, 30), config, vsynced), 0);
    EXPECT_FALSE(Shell_FrameState().displayLinkInUse);
    EXPECT_EQ(Shell_FrameState().animationFrameInterval, 1);
    Run_TimingMethod = 1;
}

// The display grows or shrinks under a running room: the game's own request
// (a window size from its display options) lays the room out at once; a resize
// it did not ask for leaves the room's window until the next room starts.
TEST_F(ShellFrames, ADisplaySizeTheGameAskedForIsLaidOutAtOnce) {
    static bool resized;
    static int windowW, windowH;
    static int64_t askedBy;
    SShell shell = Shell_Headless();
    shell.DisplaySize = [](int* w, int* h) {
        *w = resized ? 200 : 320;
        *h = resized ? 300 : 568;
    };
    const std::string game = WriteGame(true);  // one 640 x 480 room without views
    for (const int64_t id : {int64_t(1), int64_t(0)}) {
        resized = false;
        askedBy = id;
        windowW = windowH = 0;
        Shell_SetFrameHook([](int64_t frame) {
            if (frame == 2) {
                resized = true;
                SShellInputEvent e;
                e.kind = SShellInputEvent::Resized;
                e.id = askedBy;
                e.x = 200;
                e.y = 300;
                Shell_Headless_Push(e);
            }
            if (frame == 4) GR_GetWindowSize(&windowW, &windowH);
        });
        SShellConfig config;
        config.frames = 5;
        EXPECT_EQ(Run(game, config, shell), 0);
        Shell_SetFrameHook(nullptr);
        EXPECT_EQ(Shell_FrameState().backbufferWidth, 200) << id;
        if (id == 1) {
            EXPECT_EQ(windowW, 200);  // the room's 640 x 480 within the new display
            EXPECT_EQ(windowH, 300);
        } else {
            EXPECT_EQ(windowW, 320);  // as the room started: 640 x 480 within 320 x 568
            EXPECT_EQ(windowH, 480);
        }
    }
}

TEST_F(ShellFrames, LosingFocusGivesOneFrameOfPause) {
    for (SShellInputEvent::Kind kind : {SShellInputEvent::FocusLost, SShellInputEvent::FocusGained}) {
        SShellInputEvent e;
        e.kind = kind;
        Shell_Headless_Push(e);
    }
    SShellConfig config;
    config.frames = 4;
    LogLines log;
    EXPECT_EQ(Run(WriteGame(true), config), 0);
    const std::vector<std::string>& lines = LogLines::Lines();
    const auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return int(i);
        return -1;
    };
    const int registered = at("Pause event has been registered for this frame");
    const int unregistered = at("Pause event has been unregistered");
    ASSERT_GE(registered, 0);
    EXPECT_GT(unregistered, registered);
    EXPECT_EQ(Shell_FrameState().gameFrames, 4);
}
