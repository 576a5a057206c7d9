// The platform's events on the headless shell, injected through its event
// queue while a one-room game runs: audio interruptions and route changes,
// the arcade controller's buttons on pad 0, URLs opened into the application
// reaching the extensions, and the rating alert with its scripted presses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "BuiltinCall.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_Value.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Extension/Extension_Native.h"
#include "Function/Function_Interaction.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "Platform/Platform_IOS.h"
#include "Shell.h"
#include "Shell_Platform.h"
#include "Sound/Audio_Main.h"
#include "headless/Shell_Headless.h"

namespace {

// The number of Steps the watcher has run in the current game; tests that loop over several runs
// reset it before each Run.
int g_frame = 0;
// The Step on which the watcher ends the game, which makes Run return.
int g_lastFrame = 10;
// The test's own work for each frame, called with the frame number; null means there is none.
std::function<void(int)> g_onStep;

// The watcher's Step: the test's own work for this frame; the game ends after the last.
void vnx_Object_objWatch_Step_0(CInstance*, CInstance*) {
    ++g_frame;
    if (g_onStep) g_onStep(g_frame);
    if (g_frame == g_lastFrame) {
        SValue code = SValue::Real(0);
        // game_end_native receives a single real 0 as its one argument.
        game_end_native(1, &code);
    }
}

// The name in this entry is the string the compiled game looks up to find the watcher's Step
// routine.
const SScriptTableEntry kScripts[] = {{"vnx_Object_objWatch_Step_0", reinterpret_cast<CodeRoutine>(&vnx_Object_objWatch_Step_0)}};

// Code_SetCompiledGame is given this in SetUp, so each run's compiled game carries the one-entry
// script table.
void FillGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kScripts;
}

// The event's number travels in id: the interruption type, the route reason or the arcade button
// code. For arcade buttons, x is 1 for a press and 0 for a release.
SShellInputEvent Event(SShellInputEvent::Kind kind, int64_t id, float x = 0) {
    SShellInputEvent e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    return e;
}

std::vector<std::string> g_opened;
// The URL opener installed in place of the system's records each URL it receives and reports
// success.
bool RecordUrl(const char* url) {
    g_opened.push_back(url);
    return true;
}

class ShellPlatform : public testing::Test {
protected:
    void SetUp() override {
        // The folder name includes the process id and the test's name, so separate runs and
        // separate tests each write to their own folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_platform_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        g_frame = 0;
        g_lastFrame = 10;
        g_onStep = nullptr;
        g_opened.clear();
        IOS_Reset();
        IOS_SetUrlOpener(RecordUrl);
        WriteGame();
        // WriteGame has already set m_game by this point, and Run needs it for the command line.
        Code_SetCompiledGame(FillGame);
    }
    void TearDown() override {
        g_onStep = nullptr;
        Code_SetCompiledGame(nullptr);
        NativeExtension_FreeAll();
        IOS_Reset();
        Shell_ResetPlatform();
        // The arcade tests read pad 0, and this sets the first controller pad back to 1 for the
        // tests that follow.
        Gamepad_SetFirstControllerPad(1);
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The archive holds one room, first in the room order, running at speed 60. It contains one
    // objWatch instance with id 100001, and that id is also listed on the room's "Instances"
    // layer.
    void WriteGame() {
        vntools::ArchiveWriter w;
        vntools::HeaderDef header;
        header.roomOrder = {0};
        w.AddHeader(header);
        vntools::ObjectDef watcher;
        watcher.name = "objWatch";
        watcher.events = {{3, 0, {0}}};
        w.AddObject(watcher);
        vntools::RoomDef room;
        room.name = "rmWatch";
        room.speed = 60;
        room.instances = {{0, 0, 0, 100001}};
        vntools::RoomLayerDef layer;
        layer.name = "Instances";
        layer.id = 1;
        layer.instances = {100001};
        room.layers = {layer};
        w.AddRoom(room);
        const std::vector<uint8_t> bytes = w.Finish();
        m_game = (m_folder / "game.ios").string();
        std::ofstream(m_game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The command line points the runner at the written archive. The bundle and save directories
    // are the temp folder with a trailing slash, and the result is Shell_Run's return value.
    int Run(SShellConfig config = {}) {
        Runner_SetCommandLine(("-game \"" + m_game + "\"").c_str());
        config.bundleDirectory = m_folder.string() + "/";
        config.saveDirectory = config.bundleDirectory;
        return Shell_Run(Shell_Headless(), config);
    }

    std::filesystem::path m_folder;
    std::string m_game;
};

}  // namespace

// Each type is pushed on its own frame, starting with frame 2. Setting g_lastFrame to 3 + count
// leaves frames after the last push, so its effect is sampled: {1, 0} pushes on frames 2 and 3 and
// runs to frame 5.
TEST_F(ShellPlatform, AnInterruptionAndItsEndPauseAndResumeAudioOnceEach) {
    // Events pushed in a frame's Step are polled before the next frame.
    struct SCase {
        const char* what;
        std::vector<int64_t> types;  // 1 begins, 0 ends, others only logged
        int pauses, resumes;
        bool suspendedAfter;
    } const cases[] = {
        {"begin then end", {1, 0}, 1, 1, false},
        {"an end without its start changes nothing", {0}, 0, 0, false},
        {"a second begin pauses nothing more", {1, 1, 0}, 1, 1, false},
        {"a begin alone leaves audio suspended", {1}, 1, 0, true},
        {"another type is only logged", {5}, 0, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> suspended;
        g_frame = 0;
        g_lastFrame = 3 + int(c.types.size());
        g_onStep = [&](int frame) {
            // The sample is taken before this frame's push, so frame n reflects the events pushed
            // up to frame n-1.
            suspended.push_back(Audio_Suspended());
            if (frame >= 2 && size_t(frame - 2) < c.types.size())
                Shell_Headless_Push(Event(SShellInputEvent::AudioInterruption, c.types[size_t(frame - 2)]));
        };
        LogLines log;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(log.Count("AudioPauseAll"), c.pauses);
        EXPECT_EQ(log.Count("AudioResumeAll"), c.resumes);
        EXPECT_EQ(log.Count("Suspending Audio..."), c.pauses);
        ASSERT_FALSE(suspended.empty());
        EXPECT_EQ(bool(suspended.back()), c.suspendedAfter);
        EXPECT_EQ(Shell_AudioInterrupted(), c.suspendedAfter);
        // Every begin logs this line, even the second one in {1, 1, 0}, which pauses nothing more.
        EXPECT_EQ(log.Count("Session interrupted > --- Begin Interruption ---"),
                  int(std::count(c.types.begin(), c.types.end(), int64_t(1))));
    }
}

// Each reason is pushed once, on frame 2, with "Speakers" as the route text. It must log the
// header, the reason's name, the previous route and the text once each, and audio must never be
// paused or suspended on any frame.
TEST_F(ShellPlatform, ARouteChangeIsLoggedByItsReasonAndChangesNothing) {
    struct SCase {
        int64_t reason;
        const char* line;
    } const cases[] = {
        {1, "     NewDeviceAvailable"}, {2, "     OldDeviceUnavailable"}, {4, "     Override"},
        {6, "     WakeFromSleep"},      {7, "     NoSuitableRouteForCategory"}, {9, "     ReasonUnknown"},
    };
    for (const SCase& c : cases) {
        g_frame = 0;
        g_lastFrame = 4;
        bool suspended = false;
        g_onStep = [&](int frame) {
            // The flag keeps any frame on which audio was suspended, not just the last one.
            suspended = suspended || Audio_Suspended();
            if (frame == 2) {
                SShellInputEvent e = Event(SShellInputEvent::AudioRouteChange, c.reason);
                e.text = "Speakers";
                Shell_Headless_Push(e);
            }
        };
        LogLines log;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(log.Count("Route change:"), 1) << c.reason;
        EXPECT_EQ(log.Count(c.line), 1) << c.reason;
        EXPECT_EQ(log.Count("Previous route:"), 1) << c.reason;
        EXPECT_EQ(log.Count("Speakers"), 1) << c.reason;
        EXPECT_EQ(log.Count("AudioPauseAll"), 0) << c.reason;
        EXPECT_FALSE(suspended) << c.reason;
    }
}

// Each of the twelve codes from 0x01 to 0x800 has one letter for down and another for up. Other
// lower-case letters, upper-case letters and digits are unknown; for those, only the return value
// is checked.
TEST_F(ShellPlatform, TheArcadeControllersLettersAreItsButtonCodes) {
    struct SCase {
        char letter;
        bool known;
        int32_t code;
        bool down;
    } const cases[] = {
        {'w', true, 0x01, true},   {'e', true, 0x01, false},  {'d', true, 0x02, true},   {'c', true, 0x02, false},
        {'x', true, 0x04, true},   {'z', true, 0x04, false},  {'a', true, 0x08, true},   {'q', true, 0x08, false},
        {'y', true, 0x10, true},   {'t', true, 0x10, false},  {'h', true, 0x20, true},   {'r', true, 0x20, false},
        {'u', true, 0x40, true},   {'f', true, 0x40, false},  {'j', true, 0x80, true},   {'n', true, 0x80, false},
        {'i', true, 0x100, true},  {'m', true, 0x100, false}, {'k', true, 0x200, true},  {'p', true, 0x200, false},
        {'o', true, 0x400, true},  {'g', true, 0x400, false}, {'l', true, 0x800, true},  {'v', true, 0x800, false},
        {'b', false, 0, false},    {'s', false, 0, false},    {'W', false, 0, false},    {'1', false, 0, false},
    };
    for (const SCase& c : cases) {
        int32_t code = -1;
        bool down = false;
        EXPECT_EQ(Shell_ArcadeLetter(c.letter, &code, &down), c.known) << c.letter;
        if (!c.known) continue;
        EXPECT_EQ(code, c.code) << c.letter;
        EXPECT_EQ(down, c.down) << c.letter;
    }
}

// The buttons 0x20 and 0x02 are pressed together on frame 2 and released on frame 4. Because
// events are polled before the next frame, frames 3 and 4 see face1 down and the left horizontal
// axis at 1.
TEST_F(ShellPlatform, InjectedArcadeButtonsReachPadZeroOnEveryDevice) {
    for (EShellDevice device : {EShellDevice::Phone, EShellDevice::Desktop}) {
        SCOPED_TRACE(Shell_DeviceName(device));
        struct SSeen {
            double face1, horizontal;
        };
        std::vector<SSeen> seen;
        g_frame = 0;
        g_lastFrame = 6;
        g_onStep = [&](int frame) {
            seen.push_back({CallReal("gamepad_button_check", {SValue::Real(0), SValue::Real(GP_FACE1)}),
                            CallReal("gamepad_axis_value", {SValue::Real(0), SValue::Real(GP_AXISLH)})});
            if (frame == 2) {
                Shell_Headless_Push(Event(SShellInputEvent::ArcadeButton, 0x20, 1));
                Shell_Headless_Push(Event(SShellInputEvent::ArcadeButton, 0x02, 1));
            }
            if (frame == 4) {
                Shell_Headless_Push(Event(SShellInputEvent::ArcadeButton, 0x20, 0));
                Shell_Headless_Push(Event(SShellInputEvent::ArcadeButton, 0x02, 0));
            }
        };
        SShellConfig config;
        config.device = device;
        config.arcadeController = true;
        EXPECT_EQ(Run(config), 0);
        ASSERT_EQ(seen.size(), 6u);
        // Index i holds the values expected on frame i + 1.
        const double face1[] = {0, 0, 1, 1, 0, 0}, horizontal[] = {0, 0, 1, 1, 0, 0};
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].face1, face1[i]) << "frame " << i + 1;
            EXPECT_EQ(seen[i].horizontal, horizontal[i]) << "frame " << i + 1;
        }
    }
}

namespace {

std::vector<std::string> g_heard;

// The probe's one method takes three object arguments and returns a char. It records the URL,
// source and annotation joined by '|' and answers 1.
SNativeClass UrlProbe(const char* name) {
    SNativeClass probe;
    probe.name = name;
    probe.methods = {{"onOpenURL:sourceApplication:annotation:", "c", {"@", "@", "@"},
                      [](void*, const UNativeValue* a, UNativeValue& r) {
                          g_heard.push_back(std::string(a[0].text) + "|" + a[1].text + "|" + a[2].text);
                          r.c = 1;
                      }}};
    return probe;
}

}  // namespace

// Two of the three extension slots name the probe class, so each URL is heard twice. The silent
// class in the middle adds nothing. The order is the launch URL from the config, then the early
// push, then the two pushed on frame 2.
TEST_F(ShellPlatform, OpenedURLsReachEveryExtensionUnchangedOnceTheGameRuns) {
    g_heard.clear();
    NativeClass_Register(UrlProbe("UrlProbeExt"));
    SNativeClass silent;
    silent.name = "SilentExt";  // answers nothing: it is skipped
    NativeClass_Register(silent);
    IOS_SetBundleOption("KLNumExtensionClasses", "3");
    IOS_SetBundleOption("KLExtensionClass0", "UrlProbeExt");
    IOS_SetBundleOption("KLExtensionClass1", "SilentExt");
    IOS_SetBundleOption("KLExtensionClass2", "UrlProbeExt");
    const std::string longUrl = "https://example.invalid/" + std::string(5000, 'x');
    // One before the shell runs (a drop while the splash shows): it waits for the game.
    SShellInputEvent early = Event(SShellInputEvent::OpenURL, 0);
    early.text = "myapp://early?a=1&b=#frag";
    early.source = "com.example.mail";
    early.annotation = "note";
    Shell_Headless_Push(early);
    // The starting value of 99 makes the check fail if frame 1 never records a count.
    size_t heardBeforeFrameOne = 99;
    g_lastFrame = 5;
    g_onStep = [&](int frame) {
        if (frame == 1) heardBeforeFrameOne = g_heard.size();
        if (frame == 2) {
            // Both an empty URL and a 5000-character one must arrive unchanged, and a missing
            // source and annotation arrive as empty texts.
            for (const std::string& url : {std::string(), longUrl}) {
                SShellInputEvent e = Event(SShellInputEvent::OpenURL, 0);
                e.text = url;
                Shell_Headless_Push(e);
            }
        }
    };
    SShellConfig config;
    config.openURLs = {"file:///tmp/level%20one.txt"};
    EXPECT_EQ(Run(config), 0);
    // Both objects of the probe's class hear each URL, in list order.
    const std::vector<std::string> expected = {
        "file:///tmp/level%20one.txt||", "file:///tmp/level%20one.txt||",
        "myapp://early?a=1&b=#frag|com.example.mail|note", "myapp://early?a=1&b=#frag|com.example.mail|note",
        "||", "||", longUrl + "||", longUrl + "||",
    };
    EXPECT_EQ(g_heard, expected);
    EXPECT_EQ(heardBeforeFrameOne, 4u);  // the launch's and the early one, before the first Step
    EXPECT_TRUE(g_opened.empty());       // nothing goes to the system's opener

    // Without extensions the answer is still yes.
    NativeExtension_FreeAll();
    g_heard.clear();
    // With every extension freed, opening still reports true, and delivery reaches nobody.
    EXPECT_TRUE(Shell_OpenURL("https://example.invalid/", "", ""));
    Shell_DeliverOpenedURLs();
    EXPECT_TRUE(g_heard.empty());
}

// ---- the rating alert ---------------------------------------------------------------------

namespace {

std::vector<SRatingAlert> g_alerts;
// This presenter only stores each alert, so the test answers it later by calling
// IOS_RatingAlertAnswered itself.
void KeepAlert(const SRatingAlert& alert) { g_alerts.push_back(alert); }

}  // namespace

// Each '#' in the message becomes a newline, so "##" gives an empty line. The first text is the
// second button and the second text is the cancel button. Only button 1 opens the store URL; every
// other answer, or no answer, keeps it pending.
TEST_F(ShellPlatform, ARatingIsAskedInTheAlertAndTheStoreOpensOnlyOnItsSecondButton) {
    struct SCase {
        const char* what;
        int32_t button;  // -1: closed without a button; 99: never answered
        bool opened, kept;
    } const cases[] = {
        {"the yes button", 1, true, false},
        {"the no button keeps the URL and opens nothing", 0, false, true},
        {"closed without a button", -1, false, true},
        {"never answered", 99, false, true},
        {"an unknown button", 7, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        IOS_Reset();
        IOS_SetUrlOpener(RecordUrl);
        g_opened.clear();
        g_alerts.clear();
        IOS_SetRatingAlertPresenter(KeepAlert);
        IOS_LeaveRating("Enjoying it?#Rate it##Thanks", "Rate", "Later", "https://store.invalid/app");
        ASSERT_EQ(g_alerts.size(), 1u);
        EXPECT_EQ(g_alerts[0].message, "Enjoying it?\nRate it\n\nThanks");
        EXPECT_EQ(g_alerts[0].cancelButton, "Later");
        EXPECT_EQ(g_alerts[0].otherButton, "Rate");
        if (c.button != 99) IOS_RatingAlertAnswered(c.button);
        EXPECT_EQ(g_opened, c.opened ? std::vector<std::string>{"https://store.invalid/app"} : std::vector<std::string>{});
        EXPECT_EQ(IOS_PendingRatingURL().empty(), !c.kept);
        // A later press of the second button opens a kept URL, and never one twice.
        IOS_RatingAlertAnswered(1);
        IOS_RatingAlertAnswered(1);
        EXPECT_EQ(g_opened.size(), 1u);
    }
    // Empty texts and an empty URL: an alert still, and nothing to open.
    g_alerts.clear();
    g_opened.clear();
    // With every text empty the alert is still shown, but button 1 has no URL to open.
    IOS_LeaveRating("", "", "", "");
    ASSERT_EQ(g_alerts.size(), 1u);
    EXPECT_EQ(g_alerts[0].message, "");
    IOS_RatingAlertAnswered(1);
    EXPECT_TRUE(g_opened.empty());
    IOS_SetRatingAlertPresenter(nullptr);
}

// Presses scripted before Run answer the alert in order, and with no press the alert stays
// unanswered. The 3000-character message still has its '#' turned into a newline.
TEST_F(ShellPlatform, TheRatingBuiltInShowsTheHeadlessAlertAnsweredByTheScript) {
    const std::string longText = std::string(3000, 'r') + "#end";
    struct SCase {
        std::vector<int32_t> presses;
        std::vector<std::string> opened;
    } const cases[] = {
        {{1}, {"https://store.invalid/app"}},
        {{0}, {}},
        {{-1}, {}},
        {{}, {}},
    };
    for (const SCase& c : cases) {
        g_frame = 0;
        g_lastFrame = 5;
        g_opened.clear();
        for (int32_t press : c.presses) Shell_Headless_ScriptRatingAnswer(press);
        g_onStep = [&](int frame) {
            if (frame == 2)
                CallBuiltinNamed("shop_leave_rating", {SValue::String(longText.c_str()), SValue::String("Yes"),
                                                       SValue::String("No"), SValue::String("https://store.invalid/app")});
        };
        EXPECT_EQ(Run(), 0);
        ASSERT_EQ(Shell_Headless_RatingAlerts().size(), 1u);
        EXPECT_EQ(Shell_Headless_RatingAlerts()[0].message, std::string(3000, 'r') + "\nend");
        EXPECT_EQ(Shell_Headless_RatingAlerts()[0].cancelButton, "No");
        EXPECT_EQ(Shell_Headless_RatingAlerts()[0].otherButton, "Yes");
        EXPECT_EQ(g_opened, c.opened) << (c.presses.empty() ? 99 : c.presses[0]);
    }
}
