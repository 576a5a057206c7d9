// The platform group's built-ins through the built-in table, as compiled code
// calls them: virtual keys, device mouse, GUI size, tilt, the application
// surface, URLs, device and system queries, and array literals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Function/Kalto_Functions.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Timing.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_HttpJobs.h"
#include "Variable/Variable_Main.h"
#include "Room/Room_Draw.h"

namespace {

// Every URL the opener receives, in call order; SetUp and each URL case clear it, so a case sees
// only its own opens.
std::vector<std::string> g_opened;
// Installed by SetUp through IOS_SetUrlOpener, so the URL built-ins hand their final string here
// instead of to the system; it answers true for every URL.
bool RecordUrl(const char* url) {
    g_opened.push_back(url);
    return true;
}

class PlatformBuiltins : public testing::Test {
protected:
    // Error capture and dialogs are reset first, so nothing left by an earlier test is reported.
    // IO_Quit then IO_Init starts device and key state empty. The built-in table is filled before
    // use, and the 320 x 568 display set last is what the GUI and application-surface tests
    // compare against.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        IOS_Reset();
        IO_Quit();
        IO_Init();
        g_GUI = SGUISettings{};
        IOS_SetUrlOpener(RecordUrl);
        g_opened.clear();
        InitKaltoFunctions();
        Runner_SetDisplaySize(320, 568);
    }
    // Releases IO, the built-in table, every data structure, platform state and error capture, so
    // the next test starts with an empty table and no leftover maps or queues.
    void TearDown() override {
        IO_Quit();
        Function_Free();
        Ds_FreeAll();
        IOS_Reset();
        ResetErrorRoad();
    }

    // Calls a built-in the way compiled code does: the name is looked up in the table, the
    // arguments go in as an array of pointers into the local vector values, and self and other are
    // null. A name that is not found fails the expectation and leaves result default-constructed.
    static SValue Call(const char* name, std::vector<SValue> values) {
        int index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<SValue*> pointers;
        for (SValue& v : values) pointers.push_back(&v);
        SValue result;
        if (index >= 0) VM_CallBuiltin(nullptr, nullptr, result, int(values.size()), index, pointers.data());
        return result;
    }
    // Also fails the test when the built-in answers something other than a real; the real field is
    // returned either way.
    static double Real(const char* name, std::vector<SValue> values = {}) {
        const SValue r = Call(name, std::move(values));
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    // Answers a marker text instead of failing, so a non-string result shows up in the comparison
    // message.
    static std::string Text(const char* name, std::vector<SValue> values = {}) {
        const SValue r = Call(name, std::move(values));
        return r.Kind() == VALUE_STRING && r.pString ? r.pString->Text() : "<not a string>";
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* text) {
        SValue v;
        v.SetString(text);
        return v;
    }
};

}  // namespace

// Each current name and its older alias must resolve to one routine pointer. Function_GetInfo also
// writes the name and argument count; the second call overwrites them and they are not compared.
TEST_F(PlatformBuiltins, OlderNamesReachTheSameRoutines) {
    const std::vector<std::pair<const char*, const char*>> aliases = {
        {"virtual_key_add", "Kalto_AddVirtualKey"},   {"url_open", "Kalto_OpenURL"},
        {"get_timer", "Kalto_GetTimer"},              {"device_mouse_x", "Kalto_MouseX"},
        {"display_set_gui_maximise", "display_set_gui_maximize"}, {"os_is_paused", "Kalto_OSPauseEvent"},
        {"device_get_tilt_z", "Kalto_GetTiltZ"},      {"os_get_config", "Kalto_GetConfig"},
    };
    for (const auto& [current, older] : aliases) {
        int a = -1, b = -1;
        ASSERT_TRUE(Function_Find(current, &a)) << current;
        ASSERT_TRUE(Function_Find(older, &b)) << older;
        BuiltinRoutine ra = nullptr, rb = nullptr;
        const char* name = nullptr;
        int count = 0;
        Function_GetInfo(a, &name, &ra, &count);
        Function_GetInfo(b, &name, &rb, &count);
        EXPECT_EQ(ra, rb) << current << " / " << older;
    }
}

// Handles are slot index plus one: the first key lands in slot 0 and answers 1. Its right and
// bottom are x + width and y + height, 10 + 30 = 40 and 20 + 40 = 60. Flags 1 marks the slot used,
// show adds 2 to give 3, and hide takes the 2 away again.
TEST_F(PlatformBuiltins, VirtualKeysTakeTheLowestFreeSlotAndRefuseIllegalHandles) {
    EXPECT_EQ(Real("virtual_key_add", {R(10), R(20), R(30), R(40), R(65)}), 1);
    EXPECT_EQ(Real("virtual_key_add", {R(0), R(0), R(5), R(5), R(66)}), 2);
    const SVirtualKey& key = *VirtualKey_Get(0);
    EXPECT_EQ(key.right, 40);
    EXPECT_EQ(key.bottom, 60);
    EXPECT_EQ(key.flags, 1);
    Call("virtual_key_show", {R(1)});
    EXPECT_EQ(key.flags, 3);
    Call("virtual_key_hide", {R(1)});
    EXPECT_EQ(key.flags, 1);
    Call("virtual_key_delete", {R(1)});
    EXPECT_EQ(Real("virtual_key_add", {R(1), R(1), R(1), R(1), R(67)}), 1);  // the freed slot again

    // 0, 129 and -3 are outside the handle range; error capture is reset each round so each text
    // is matched alone.
    for (double handle : {0.0, 129.0, -3.0}) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Call("virtual_key_delete", {R(handle)});
        EXPECT_NE(LastErrorText().find("Illegal virtual key handle"), std::string::npos) << handle;
    }
    // Slot 0 holds the re-added key and slot 1 the second key, so marking slots 2 to 127 as used
    // leaves no free slot and the add answers -1.
    for (int i = 2; i < 128; ++i) VirtualKey_Get(i)->flags = 1;
    EXPECT_EQ(Real("virtual_key_add", {R(0), R(0), R(1), R(1), R(1)}), -1);
}

// Device 3 is placed at 100, 200 in device pixels. Device 10 has no position, so its raw x is 0
// and its GUI mapping answers undefined.
TEST_F(PlatformBuiltins, DeviceMousePositionsAndTheGuiMapping) {
    IO_SetDevicePosition(3, 100, 200);
    EXPECT_EQ(Real("device_mouse_raw_x", {R(3)}), 100);
    EXPECT_EQ(Real("device_mouse_raw_y", {R(3)}), 200);
    EXPECT_EQ(Real("device_mouse_raw_x", {R(10)}), 0);
    EXPECT_EQ(Call("device_mouse_x_to_gui", {R(10)}).Kind(), VALUE_UNDEFINED);

    // A GUI of 160 x 284 on the 320 x 568 display halves both axes: 100 becomes 50 and 200 becomes
    // 100. Maximise makes the GUI the display size again.
    Call("display_set_gui_size", {R(160), R(284)});
    EXPECT_EQ(Real("display_get_gui_width"), 160);
    EXPECT_EQ(Real("device_mouse_x_to_gui", {R(3)}), 50);
    EXPECT_EQ(Real("device_mouse_y_to_gui", {R(3)}), 100);
    Call("display_set_gui_maximise", {});
    EXPECT_EQ(Real("display_get_gui_width"), 320);
    EXPECT_EQ(Real("display_get_gui_height"), 568);
}

TEST_F(PlatformBuiltins, ScriptsAndGesturesMapATouchToTheSameGuiPixel) {
    // Gestures and virtual keys map through Window_DeviceToGUI, scripts through
    // device_mouse_*_to_gui; with the same single-precision steps a touch lands
    // on the same GUI pixel for both, shear terms included.
    const float transform[16] = {0.3f, -0.45f, 0, 0, 0.7f, 1.3f, 0, 0, 0, 0, 1, 0, -13.1f, 7.7f, 0, 1};
    // A 4 x 4 transform with shear terms -0.45 and 0.7 and offsets -13.1 and 7.7, written straight
    // into the GUI settings that both paths read.
    memcpy(g_GUI.transform, transform, sizeof transform);
    int differ = 0;
    // Steps of 7 and 11 cover the whole display without calling the built-ins for every pixel.
    for (int x = 0; x < 320; x += 7)
        for (int y = 0; y < 568; y += 11) {
            IO_SetDevicePosition(0, x, y);
            float gx, gy;
            Window_DeviceToGUI(float(x), float(y), &gx, &gy);
            // The built-in answers whole pixels, so it is compared with the floor of the gesture
            // path's float. Each mismatch adds 1 through the bool.
            differ += Real("device_mouse_x_to_gui", {R(0)}) != std::floor(gx);
            differ += Real("device_mouse_y_to_gui", {R(0)}) != std::floor(gy);
        }
    EXPECT_EQ(differ, 0);
}

// IO_Update latches raw button word 1 for device 1. The first update after the change reports
// pressed, and the next update with the same word does not. After the word is cleared, an update
// reports released and no longer down.
TEST_F(PlatformBuiltins, ButtonsFollowTheDownWordsStepByStep) {
    IO_SetRawButtons(1, 1);
    IO_Update();
    EXPECT_EQ(Real("device_mouse_check_button", {R(1), R(1)}), 1);
    EXPECT_EQ(Real("device_mouse_check_button_pressed", {R(1), R(1)}), 1);
    IO_Update();
    EXPECT_EQ(Real("device_mouse_check_button_pressed", {R(1), R(1)}), 0);
    IO_SetRawButtons(1, 0);
    IO_Update();
    EXPECT_EQ(Real("device_mouse_check_button_released", {R(1), R(1)}), 1);
    EXPECT_EQ(Real("device_mouse_check_button", {R(1), R(1)}), 0);
}

TEST_F(PlatformBuiltins, TiltAndTheApplicationSurface) {
    // Tilt is zero on all three axes after IOS_Reset; IOS_Tilt index 1 is the y axis.
    for (const char* name : {"device_get_tilt_x", "device_get_tilt_y", "device_get_tilt_z"}) EXPECT_EQ(Real(name), 0);
    IOS_Tilt[1] = 0.5f;
    EXPECT_EQ(Real("device_get_tilt_y"), 0.5);
    // The surface starts enabled. After the built-in disables it, the flag is set back directly,
    // so application_get_position reports one row of four values whose third and fourth match the
    // display size.
    EXPECT_EQ(Real("application_surface_is_enabled"), 1);
    Call("application_surface_enable", {R(0)});
    EXPECT_EQ(Real("application_surface_is_enabled"), 0);
    GR_AppSurfaceEnabled = true;
    const SValue position = Call("application_get_position", {});
    ASSERT_EQ(position.Kind(), VALUE_ARRAY);
    ASSERT_EQ(position.pArray->rowCount, 1);
    ASSERT_EQ(position.pArray->rows[0].length, 4);
    EXPECT_EQ(position.pArray->rows[0].items[2].real, 320);
    EXPECT_EQ(position.pArray->rows[0].items[3].real, 568);
}

TEST_F(PlatformBuiltins, UrlsOpenThroughTheOpenerOrReportTheirFault) {
    // The folder name carries the process id, so separate test processes get separate folders. The
    // bundle holds manual.txt and the save area stays empty.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_url_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "bundle");
    std::filesystem::create_directories(folder / "save");
    std::ofstream(folder / "bundle" / "manual.txt") << "read me";
    LoadSave_SetDirectories((folder / "save").c_str(), (folder / "bundle").c_str());
    // An empty working directory, so relative names resolve against the save and bundle folders
    // set above.
    LoadSave_SetWorkingDirectory("");

    struct Case {
        std::vector<SValue> arguments;
        const char* function;
        std::string opened;   // "" when nothing opens
        const char* error;    // "" when none
    };
    // A URL with a space passes unchanged, and url_open_ext takes a target as its second argument.
    // A bare name found in the bundle opens as file:/ plus its full path. An explicit file scheme
    // is refused in any case. A bare name not found and a one-letter scheme both count as missing
    // a protocol. A real or a second argument is refused.
    const std::vector<Case> cases = {
        {{S("https://example.org/a b")}, "url_open", "https://example.org/a b", ""},
        {{S("mailto:x@y"), S("_blank")}, "url_open_ext", "mailto:x@y", ""},
        {{S("manual.txt")}, "url_open", "file:/" + (folder / "bundle" / "manual.txt").string(), ""},
        {{S("FILE:/etc/passwd")}, "url_open", "", "file URI protocol not support."},
        {{S("missing.txt")}, "url_open", "", "Protocol missing from URL."},
        {{S("C:missing")}, "url_open", "", "Protocol missing from URL."},
        {{R(5)}, "url_open", "", "Illegal argument type"},
        {{S("a"), S("b")}, "url_open", "", "Illegal argument count"},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_opened.clear();
        // Both built-ins answer 0 whether or not the URL opened, so only the opener's record and
        // the error text tell the cases apart.
        EXPECT_EQ(Real(c.function, c.arguments), 0);
        if (c.opened.empty()) EXPECT_TRUE(g_opened.empty()) << c.function;
        else EXPECT_EQ(g_opened, std::vector<std::string>{c.opened});
        if (*c.error) EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.error;
        else EXPECT_EQ(LastErrorText(), "");
    }
    // The domain is answered as localhost whatever the URL given.
    EXPECT_EQ(Text("url_get_domain", {S("https://example.org")}), "localhost");
    // nullptr puts the working directory back before the folder is removed.
    LoadSave_SetWorkingDirectory(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(PlatformBuiltins, DeviceAndSystemAnswers) {
    // With no model set, the answers are platform 3, device 4 and 326 dpi. Model iPhone10,3 gives
    // device 14 and 458 dpi, and an unknown model falls back to device 1 with 326 dpi.
    EXPECT_EQ(Real("Kalto_GetPlatform"), 3);
    EXPECT_EQ(Real("code_is_compiled"), 1);
    EXPECT_EQ(Real("Kalto_GetDevice"), 4);
    EXPECT_EQ(Real("display_get_dpi_x"), 326);
    IOS_SetDeviceModel("iPhone10,3");
    EXPECT_EQ(Real("Kalto_GetDevice"), 14);
    EXPECT_EQ(Real("display_get_dpi_y"), 458);
    IOS_SetDeviceModel("Desktop9,9");
    EXPECT_EQ(Real("Kalto_GetDevice"), 1);
    EXPECT_EQ(Real("display_get_dpi_x"), 326);

    // Under virtual timing each read of get_timer advances the clock by 100, so two reads differ
    // by exactly that; real timing is restored after.
    Timing_SetVirtual(true);
    const double first = Real("get_timer");
    EXPECT_EQ(Real("get_timer") - first, 100);  // each read moves the virtual clock
    Timing_SetVirtual(false);

    EXPECT_EQ(Real("klg_player_restarted"), 0);
    EXPECT_EQ(Text("klg_player_launch_args"), "");

    // os_get_info answers the id of a new map; its platform entry carries the model set last,
    // Desktop9,9.
    const int32_t map = int32_t(Real("os_get_info"));
    CDsMap* info = DsMap_Get(map);
    ASSERT_NE(info, nullptr);
    for (const char* key : {"name", "systemName", "platform", "cpuCount", "totalMemory", "udid", "maxSocketBufferSize"})
        EXPECT_NE(info->Find(key), nullptr) << key;
    EXPECT_EQ(std::string(info->Find("platform")->value.pString->Text()), "Desktop9,9");
}

TEST_F(PlatformBuiltins, PauseEventsGiveOneFrameOfPause) {
    // Two pause events registered before a tick still give one paused frame: os_is_paused stays 0
    // until the next tick, answers 1 for that tick and 0 afterwards.
    Platform_RegisterPauseEvent();
    Platform_RegisterPauseEvent();
    EXPECT_EQ(Real("os_is_paused"), 0);
    const std::vector<int> expected = {1, 0, 0};
    for (int frame : expected) {
        PlatformFunctions_Tick();
        EXPECT_EQ(Real("os_is_paused"), frame);
    }
}

TEST_F(PlatformBuiltins, LockingKeepsOnlyTheCurrentOrientation) {
    // Locking while the status bar reports 1 keeps only mask 4. Orientation 9 maps to nothing, so
    // locking then leaves the full mask 15.
    IOS_SetStatusBarOrientation(1);  // portrait
    Call("os_lock_orientation", {R(1)});
    EXPECT_EQ(IOS_GetOrientationMask(), 4);
    Call("os_lock_orientation", {R(0)});
    EXPECT_EQ(IOS_GetOrientationMask(), 15);  // no options: every orientation
    IOS_SetStatusBarOrientation(9);
    Call("os_lock_orientation", {R(1)});
    EXPECT_EQ(IOS_GetOrientationMask(), 15);
}

TEST_F(PlatformBuiltins, ArrayLiteralsShareTheirElements) {
    // With no arguments the literal built-in still answers an array, one with zero rows.
    EXPECT_EQ(Call("@@NewVNXArray@@", {}).Kind(), VALUE_ARRAY);
    EXPECT_EQ(Call("@@NewVNXArray@@", {}).pArray->rowCount, 0);

    SValue text = S("shared");
    SValue inner = Call("@@NewVNXArray@@", {R(1)});
    // Counts taken before the literal exists, to compare against while it lives and after it is
    // gone.
    const int32_t textCount = text.pString->refCount;
    const int32_t innerCount = inner.pArray->refCount;
    {
        // The literal takes a reference to the string and the inner array instead of copying them,
        // so both counts rise by one and element 1 is the very same array. Leaving the block drops
        // the string's count back.
        const SValue literal = Call("@@NewVNXArray@@", {text, inner, R(2.5)});
        EXPECT_EQ(text.pString->refCount, textCount + 1);
        EXPECT_EQ(inner.pArray->refCount, innerCount + 1);
        const SArrayRow& row = literal.pArray->rows[0];
        ASSERT_EQ(row.length, 3);
        EXPECT_EQ(row.items[1].pArray, inner.pArray);
        EXPECT_EQ(row.items[2].real, 2.5);
    }
    EXPECT_EQ(text.pString->refCount, textCount);

    // 32001 elements do not fit one row: the first row holds 32000 and the remaining 1 goes into a
    // second row.
    std::vector<SValue> many(32001, R(7));
    const SValue big = Call("@@NewVNXArray@@", many);
    ASSERT_EQ(big.pArray->rowCount, 2);
    EXPECT_EQ(big.pArray->rows[0].length, 32000);
    EXPECT_EQ(big.pArray->rows[1].length, 1);
}

// The constant table depends on the archive generation: keyboard constants exist only for
// generation 2 and os_psp only for older archives. achievement_stat_event (1015) and
// device_ios_iphone5 (4) exist in both. Each round rebuilds the table, and it is freed at the end
// because no fixture does it.
TEST(PlatformConstants, KeyboardConstantsOnlyForNewerArchivesAndPspOnlyForOlder) {
    for (bool generation2 : {true, false}) {
        g_ArchiveGeneration2 = generation2;
        Code_Constant_Free();
        InitKaltoConstants();
        EXPECT_EQ(Code_Constant_Find("kbv_type_email") != nullptr, generation2);
        EXPECT_EQ(Code_Constant_Find("os_psp") != nullptr, !generation2);
        ASSERT_NE(Code_Constant_Find("achievement_stat_event"), nullptr);
        EXPECT_EQ(Code_Constant_Find("achievement_stat_event")->real, 1015);
        EXPECT_EQ(Code_Constant_Find("device_ios_iphone5")->real, 4);
    }
    Code_Constant_Free();
}

TEST_F(PlatformBuiltins, TheReportedPlatformIsSettableForTests) {
    EXPECT_EQ(Real("Kalto_GetPlatform"), 3);
    // The built-in and the native entry both read g_KaltoOsType, so setting it changes both
    // answers; it is put back to 3 for later tests.
    for (double os : {0.0, 4.0}) {
        g_KaltoOsType = os;
        EXPECT_EQ(Real("Kalto_GetPlatform"), os);
        EXPECT_EQ(Kalto_GetPlatform_native(), os);
    }
    g_KaltoOsType = 3;
}

TEST_F(PlatformBuiltins, SystemEventsBecomeCompletedJobs) {
    // Posting a map id as a system event appends a completed job to the HTTP list. The list is
    // walked to its tail under the mutex, and the job's post callback answers 75 and writes the
    // map id into its async-load output.
    const int32_t map = DsMap_Create();
    IOS_PostSystemEvent(map);
    HttpMutex_Lock();
    HTTP_REQ_CONTEXT* job = g_pHttpHead;
    while (job && job->pNext) job = job->pNext;
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->state, HTTP_STATE_COMPLETE);
    int32_t asyncLoad = -1;
    EXPECT_EQ(job->post(job, job->pData, &asyncLoad), 75);
    EXPECT_EQ(asyncLoad, map);
    HttpMutex_Unlock();
    Http_FreeAll();
}

// klg_player_run resolves its name three ways: a file only in the bundle launches from the bundle,
// a file in the save area launches from there, and a name found nowhere still gets the save area's
// path. Each case clears nextGamePending first, so the call alone must set it.
TEST_F(PlatformBuiltins, PlayerRunLaunchesTheSavedCopyElseTheBundlesFile) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_launch_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "bundle");
    std::filesystem::create_directories(folder / "save");
    std::ofstream(folder / "bundle" / "other.ios") << "x";
    std::ofstream(folder / "save" / "mine.ios") << "x";
    LoadSave_SetDirectories((folder / "save").c_str(), (folder / "bundle").c_str());
    LoadSave_SetWorkingDirectory("");
    const struct {
        const char* name;
        std::filesystem::path expected;
    } cases[] = {
        {"other.ios", folder / "bundle" / "other.ios"},  // only in the bundle
        {"mine.ios", folder / "save" / "mine.ios"},      // in the save area
        {"new.ios", folder / "save" / "new.ios"},        // nowhere: the save area's path
    };
    for (const auto& c : cases) {
        g_Startup.nextGamePending = false;
        Call("klg_player_run", {S(c.name), S("saves"), R(0), R(0)});
        EXPECT_TRUE(g_Startup.nextGamePending) << c.name;
        EXPECT_EQ(g_Startup.nextGame, c.expected.string());
    }
    g_Startup.nextGamePending = false;
    LoadSave_SetWorkingDirectory(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(PlatformBuiltins, TheCallbackPumpDropsWhatIsNotAScriptIndex) {
    ScriptCallbacks_Process();  // no queue: nothing happens
    g_ScriptCallbackQueue = DsQueue_Create();
    CDsQueue* queue = DsQueue_Find(g_ScriptCallbackQueue);
    // Neither a string nor the negative real -2 is a script index. The pump drains both without
    // running anything or reporting an error.
    queue->Enqueue(S("not a script"));
    queue->Enqueue(R(-2));
    ScriptCallbacks_Process();
    EXPECT_TRUE(queue->Empty());
    EXPECT_EQ(LastErrorText(), "");
    // The queue id goes back to -1 so later tests see no queue.
    g_ScriptCallbackQueue = -1;
}
