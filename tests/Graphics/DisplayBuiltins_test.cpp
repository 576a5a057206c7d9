// The display and window built-ins: fixed answers, kept values, the timing
// switches, the display reset (at once, or armed for the next frame) and the
// clipped screen capture.
#include <gtest/gtest.h>

#include "Code/Code_Function.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "IO/IO_Main.h"
#include "ErrorCapture.h"
#include "Code/Code_Array.h"
#include "Function/Function_Graphics.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "IO/iPad/LoadSave.h"
#include "Option/Option_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Score.h"

namespace {

// Each test runs with the display and surface built-ins registered, a fresh graphics log and no
// pending error. Tear-down frees every surface, so one made by a test, as the reset test does,
// cannot show up as existing in the next.
struct DisplayBuiltins : testing::Test {
    void SetUp() override {
        // Registered again whenever another test emptied the table.
        int index = -1;
        // One name stands for each group: a missing display_get_width registers the whole display
        // group again, and a missing surface_create does the same for the surface group.
        if (!Function_Find("display_get_width", &index)) InitDisplayFunctions();
        if (!Function_Find("surface_create", &index)) InitSurfaceFunctions();
        GraphicsLog_Start();
        ResetErrorRoad();
    }
    void TearDown() override {
        GR_Surface_FreeAll();
        ResetErrorRoad();
    }
};

// Wraps a number as a real, the form the built-ins take their arguments in.
SValue R(double d) { return SValue::Real(d); }

// The picture saved under `name` in the save area (VN_Free), or null.
uint32_t* LoadSaved(const char* name, int* w, int* h) {
    char path[kLoadSavePathMax];
    // A failing path build and a missing file both answer null before anything is read.
    if (LoadSave_MakeSavePath(path, sizeof path, name) != 0 || !std::filesystem::exists(path)) return nullptr;
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    // The buffer is sized from the file before the read; a short read also answers null rather
    // than decoding a cut-off picture.
    std::string bytes(size_t(std::filesystem::file_size(path)), '\0');
    const bool read = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!read) return nullptr;
    return LoadPNGToBitmap32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, 0);
}

}  // namespace

TEST_F(DisplayBuiltins, FixedAnswersWhateverWasSet) {
    // The setters accept these values and answer 1, yet the getters below still give 32 and 60.
    EXPECT_EQ(CallReal("display_set_colordepth", {R(16)}), 1);
    EXPECT_EQ(CallReal("display_set_frequency", {R(30)}), 1);
    struct Case {
        const char* name;
        double answer;
    } cases[] = {
        {"display_get_colordepth", 32}, {"display_get_frequency", 60}, {"window_get_fullscreen", 1}, {"window_get_visible", 1},
        {"window_get_showborder", 0},   {"window_get_sizeable", 0},   {"window_get_x", 0},          {"window_get_y", 0},
        {"display_mouse_get_x", 0},     {"display_get_windows_alternate_sync", 0},
        {"display_get_width", kTestDisplayWidth},  {"display_get_height", kTestDisplayHeight},
        {"window_get_width", kTestDisplayWidth},   {"window_get_height", kTestDisplayHeight},
    };
    // Each name is called with no arguments and printed on a mismatch; width and height answer the
    // test display size.
    for (const Case& c : cases) EXPECT_EQ(CallReal(c.name), c.answer) << c.name;
}

// A shell with a window of its own (the desktop) installs a host: the window
// built-ins size, place and fill the screen with it, and the display is the
// monitor. A size below one pixel asks for nothing.
TEST_F(DisplayBuiltins, AWindowHostTakesTheWindowBuiltinsAndAnswersTheMonitor) {
    // The lambdas below capture nothing, so what they record has to live in statics; clearing them
    // here keeps a repeated run from seeing the last run's calls.
    static std::vector<std::string> calls;
    static bool full = false;
    calls.clear();
    full = false;
    // The host's entries are, in order: set size, set position, centre, set fullscreen, get
    // fullscreen and the monitor size, here fixed at 1920 x 1080.
    static const SWindowHost host = {
        [](int32_t w, int32_t h) { calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); },
        [](int32_t x, int32_t y) { calls.push_back("position " + std::to_string(x) + "," + std::to_string(y)); },
        [] { calls.push_back("centre"); },
        [](bool on) { full = on; },
        [] { return full; },
        [](int32_t* w, int32_t* h) { *w = 1920, *h = 1080; },
    };
    Window_SetHost(&host);
    CallBuiltinNamed("window_set_size", {R(760), R(568)});
    // A width of 0 is below one pixel, so this call must not reach the host; the expected list
    // holds only the first size.
    CallBuiltinNamed("window_set_size", {R(0), R(568)});
    CallBuiltinNamed("window_set_position", {R(580), R(256)});
    CallBuiltinNamed("window_center");
    // With a host, fullscreen is the host's own answer, false until set, where without one it
    // reads 1.
    EXPECT_EQ(CallReal("window_get_fullscreen"), 0);
    CallBuiltinNamed("window_set_fullscreen", {R(1)});
    EXPECT_EQ(CallReal("window_get_fullscreen"), 1);
    EXPECT_EQ(CallReal("display_get_width"), 1920);
    EXPECT_EQ(CallReal("display_get_height"), 1080);
    Window_SetHost(nullptr);
    EXPECT_EQ((calls), (std::vector<std::string>{"size 760x568", "position 580,256", "centre"}));
    // Without a host the window is the whole display again.
    CallBuiltinNamed("window_set_size", {R(100), R(100)});
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(CallReal("window_get_fullscreen"), 1);
    EXPECT_EQ(CallReal("display_get_width"), kTestDisplayWidth);
}

// Values kept only for their getters, and the getters' own transformation.
TEST_F(DisplayBuiltins, KeptValuesAnswerThroughTheirGetters) {
    // The caption starts empty, keeps the last text set, and an empty text sets it back to empty.
    EXPECT_EQ(TextOf(CallBuiltinNamed("window_get_caption")), "");
    CallBuiltinNamed("window_set_caption", {SValue::String("Level 2")});
    EXPECT_EQ(TextOf(CallBuiltinNamed("window_get_caption")), "Level 2");
    CallBuiltinNamed("window_set_caption", {SValue::String("")});
    EXPECT_EQ(TextOf(CallBuiltinNamed("window_get_caption")), "");

    CallBuiltinNamed("window_set_colour", {R(0x123456)});
    EXPECT_EQ(CallReal("window_get_colour"), 0x123456);
    CallBuiltinNamed("window_set_color", {R(0xFF00AB)});
    EXPECT_EQ(CallReal("window_get_color"), 0xFF00AB);

    CallBuiltinNamed("window_set_cursor", {R(3)});
    // The cursor is accepted, but its getter answers 0 whatever was set.
    EXPECT_EQ(CallReal("window_get_cursor"), 0);

    struct Level {
        double set, got;
    } levels[] = {{0.25, 0.25}, {-1, 0}, {7, 1}};
    for (const Level& l : levels) {
        CallBuiltinNamed("draw_set_swf_aa_level", {R(l.set)});
        EXPECT_FLOAT_EQ(CallReal("draw_get_swf_aa_level"), l.got) << l.set;
    }

    // The size limits are kept in their order of built-ins, nothing else changes.
    const char* limits[4] = {"window_set_min_width", "window_set_max_width", "window_set_min_height", "window_set_max_height"};
    // The four limits get 100, 101, 102 and 103, so each index 0..3 of Window_GetLimit shows its
    // own setter's value.
    for (int i = 0; i < 4; ++i) CallBuiltinNamed(limits[i], {R(100 + i)});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Window_GetLimit(i), 100 + i) << limits[i];
    // A rectangle set moves and sizes nothing: x stays 0 and the width stays the display width.
    CallBuiltinNamed("window_set_rectangle", {R(5), R(5), R(50), R(50)});
    EXPECT_EQ(CallReal("window_get_x"), 0);
    EXPECT_EQ(CallReal("window_get_width"), kTestDisplayWidth);

    const SValue rects = CallBuiltinNamed("window_get_visible_rects", {R(0), R(0), R(100), R(100)});
    ASSERT_EQ(rects.Kind(), VALUE_ARRAY);
    // The answer is an array with no rows; a null array reads -1 so it fails this check instead of
    // being dereferenced.
    EXPECT_EQ(rects.pArray ? rects.pArray->rowCount : -1, 0);
}

TEST_F(DisplayBuiltins, TimingSwitchesAndSleepMargin) {
    // The built-ins below write these globals directly; they are saved here and put back at the
    // end.
    const int32_t method = Run_TimingMethod, margin = g_SleepMargin;
    struct Case {
        double set, answer;
    } cases[] = {{0, 0}, {5, 0}, {1, 1}, {-2, 1}, {0, 0}};
    for (const Case& c : cases) {
        CallBuiltinNamed("display_set_timing_method", {R(c.set)});
        EXPECT_EQ(CallReal("display_get_timing_method"), c.answer) << c.set;
    }
    CallBuiltinNamed("display_set_sleep_margin", {R(4)});
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_EQ(CallReal("display_get_sleep_margin"), 4);
    CallBuiltinNamed("display_set_sleep_margin", {R(-1)});
    // -1 reads back as 4294967295, the value of -1 taken as an unsigned 32-bit count.
    EXPECT_EQ(CallReal("display_get_sleep_margin"), 4294967295.0);

    CallBuiltinNamed("draw_enable_drawevent", {R(0)});
    EXPECT_FALSE(Run_DrawingEnabled);
    CallBuiltinNamed("draw_enable_drawevent", {R(1)});
    EXPECT_TRUE(Run_DrawingEnabled);
    Run_TimingMethod = method;
    g_SleepMargin = margin;
}

// Setting the display mode resets at once (surfaces freed, the window size
// kept); display_reset only arms the countdown the frame runs down.
TEST_F(DisplayBuiltins, DisplayResetFreesSurfacesNowOrAtTheNextFrame) {
    const int32_t s = int32_t(CallReal("surface_create", {R(8), R(8)}));
    ASSERT_GE(s, 0);
    // display_set_size answers 1 and frees surface s at once, yet the window keeps the test
    // display width, not the 800 asked for.
    EXPECT_EQ(CallReal("display_set_size", {R(800), R(600)}), 1);
    EXPECT_EQ(CallReal("surface_exists", {R(s)}), 0);
    EXPECT_EQ(CallReal("display_get_width"), kTestDisplayWidth);

    const int32_t t = int32_t(CallReal("surface_create", {R(8), R(8)}));
    // display_reset only arms GR_DisplayResetCountdown at 1; surface t still exists until a frame
    // runs the countdown down.
    CallBuiltinNamed("display_reset", {R(0), R(1)});
    EXPECT_EQ(GR_DisplayResetCountdown, 1);
    EXPECT_EQ(CallReal("surface_exists", {R(t)}), 1);
    // Disarmed, so no frame run by a later test performs the reset and frees that test's surfaces.
    GR_DisplayResetCountdown = 0;
}

TEST(DisplayScreenSave, ThePartIsClippedToTheWindowAndSavedOpaque) {
    // The save reads real pixels, so the test needs a headless GL context and is skipped without
    // one.
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    InitDisplayFunctions();
    // A temporary directory named with the process id, emptied first, so no file from an earlier
    // run can pass a "nothing written" check.
    const std::filesystem::path area = std::filesystem::temp_directory_path() / ("vn_screensavepart_" + std::to_string(getpid()));
    std::filesystem::remove_all(area);
    std::filesystem::create_directories(area);
    LoadSave_SetDirectories(area.string().c_str(), area.string().c_str());
    GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    // Read back, alpha is the top byte and red the low byte; the clear's alpha is half, yet the
    // saved picture must read 255 there.
    GR_Clear(0x800000FFu, 7, 1.0f);  // red, half transparent: saved opaque

    // Worked clipping: left.png starts at x -10 with width 50, so columns 0..39 remain, 40 wide;
    // corner.png starts 5 columns and 6 rows before the far edges, so 5 x 6 remain; all.png's huge
    // size clips to the whole window; zero or negative sizes and starts at or past an edge write
    // nothing.
    struct Case {
        const char* name;
        int x, y, w, h;
        int wantW, wantH;  // 0: nothing written
    } cases[] = {
        {"left.png", -10, 0, 50, 50, 40, 50},
        {"corner.png", kTestDisplayWidth - 5, kTestDisplayHeight - 6, 50, 50, 5, 6},
        {"empty.png", 0, 0, 0, 10, 0, 0},
        {"outside.png", kTestDisplayWidth, 0, 10, 10, 0, 0},
        {"", 0, 0, 10, 10, 0, 0},
        {"far.png", INT32_MIN, INT32_MIN, -1, -1, 0, 0},
        {"beyond.png", INT32_MAX, 0, INT32_MAX, 10, 0, 0},
        {"all.png", -10, -20, INT32_MAX, INT32_MAX, kTestDisplayWidth, kTestDisplayHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The built-in runs for every case, the unnamed one too, before any check is skipped.
        CallBuiltinNamed("screen_save_part", {SValue::String(c.name), R(c.x), R(c.y), R(c.w), R(c.h)});
        char path[kLoadSavePathMax];
        if (!*c.name) continue;
        ASSERT_EQ(LoadSave_MakeSavePath(path, sizeof path, c.name), 0);
        if (c.wantW == 0) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        int w = 0, h = 0;
        uint32_t* pixels = LoadSaved(c.name, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        // Alpha is 255 though the clear was half transparent, and the low byte keeps the clear's
        // red.
        EXPECT_EQ(pixels[0] >> 24, 255u);
        EXPECT_EQ(pixels[0] & 0xFF, 255u);
        VN_Free(pixels);
    }
    // An empty rectangle leaves an earlier file as it was; screen_save takes
    // the rectangle the application surface is shown in (all of it here).
    char path[kLoadSavePathMax];
    ASSERT_EQ(LoadSave_MakeSavePath(path, sizeof path, "left.png"), 0);
    // The size before and after stands for "left as it was": a rectangle of width -5 must not
    // rewrite the file.
    const auto before = std::filesystem::file_size(path);
    CallBuiltinNamed("screen_save_part", {SValue::String("left.png"), R(0), R(0), R(-5), R(10)});
    EXPECT_EQ(std::filesystem::file_size(path), before);
    CallBuiltinNamed("screen_save", {SValue::String("full.png")});
    ASSERT_EQ(LoadSave_MakeSavePath(path, sizeof path, "full.png"), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    // A window wider than any surface may be: the part is refused, nothing written.
    const int displayWidth = GR_DisplayWidth;
    GR_DisplayWidth = 9000;
    CallBuiltinNamed("screen_save_part", {SValue::String("wide.png"), R(0), R(0), R(9000), R(2)});
    GR_DisplayWidth = displayWidth;
    ASSERT_EQ(LoadSave_MakeSavePath(path, sizeof path, "wide.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(area);
    LoadSave_SetDirectories("", "");
}

// Every window row a colour of its own (R, G from the row number): a saved part
// must hold the rows it covers top row first, whole and in order, whatever its
// height (one row, odd, even, the full window, or clipped at either edge).
TEST(DisplayScreenSave, ThePartsRowsRunTopDownWhateverItsHeight) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    InitDisplayFunctions();
    const std::filesystem::path area = std::filesystem::temp_directory_path() / ("vn_screensaverows_" + std::to_string(getpid()));
    std::filesystem::remove_all(area);
    std::filesystem::create_directories(area);
    LoadSave_SetDirectories(area.string().c_str(), area.string().c_str());
    GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    GR_Clear(0xFF000000u, 7, 1.0f);
    // Traced for row 300 (0x12C): red is the low byte 0x2C, green the high byte 0x01, blue fixed
    // at 0x40, giving 0xFF40012C; the fixed blue keeps every row apart from the black clear.
    const auto rowColour = [](int row) { return 0xFF400000u | uint32_t(row & 0xFF) | uint32_t(row >> 8) << 8; };
    for (int row = 0; row < kTestDisplayHeight; ++row) {
        // Six vertices per row: two triangles covering the row's one-pixel strip from x 0 to the
        // window width.
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 6));
        const float x0 = 0, x1 = kTestDisplayWidth, y0 = float(row), y1 = float(row + 1);
        const uint32_t c = rowColour(row);
        v[0] = {x0, y0, 0, c, 0, 0};
        v[1] = {x1, y0, 0, c, 1, 0};
        v[2] = {x1, y1, 0, c, 1, 1};
        // The second triangle reuses corners 2 and 0, so both share the diagonal and leave no gap.
        v[3] = v[2];
        v[4] = {x0, y1, 0, c, 0, 1};
        v[5] = v[0];
    }
    GR_Batch_Flush();

    struct Case {
        const char* name;
        int x, y, w, h;
        // Clipped cases: top.png starts at y -4 with height 7, so rows 0..2 remain, 3 high from
        // window row 0; bottom.png starts 3 rows above the bottom edge, so only those 3 remain.
        int firstRow, wantH;  // the window row the picture starts at, and its height
    } const cases[] = {
        {"one.png", 3, 200, 7, 1, 200, 1},
        {"two.png", 0, 99, 5, 2, 99, 2},
        {"odd.png", 10, 300, 9, 5, 300, 5},
        {"even.png", 10, 301, 9, 6, 301, 6},
        {"tall.png", 100, 17, 3, 257, 17, 257},
        {"window.png", 0, 0, 4, kTestDisplayHeight, 0, kTestDisplayHeight},
        {"top.png", 5, -4, 6, 7, 0, 3},
        {"bottom.png", 5, kTestDisplayHeight - 3, 6, 9, kTestDisplayHeight - 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallBuiltinNamed("screen_save_part", {SValue::String(c.name), R(c.x), R(c.y), R(c.w), R(c.h)});
        int w = 0, h = 0;
        uint32_t* pixels = LoadSaved(c.name, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.w);
        // An assertion, so the loop below never reads past a picture of the wrong height.
        ASSERT_EQ(h, c.wantH);
        int wrong = 0, firstWrong = -1;
        // Picture row r must hold window row firstRow + r in every column; a part read bottom up
        // or shifted by a row fails here, and the first wrong row is printed.
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col)
                if (pixels[size_t(r) * size_t(w) + size_t(col)] != rowColour(c.firstRow + r)) {
                    if (firstWrong < 0) firstWrong = r;
                    ++wrong;
                }
        EXPECT_EQ(wrong, 0) << "first wrong row " << firstWrong;
        VN_Free(pixels);
    }
    std::filesystem::remove_all(area);
    LoadSave_SetDirectories("", "");
}

// The raw position of device 0 in window pixels, and the room position it
// shows through one view (here a view scrolled to (100, 50)).
TEST_F(DisplayBuiltins, TheMouseInTheWindowAndThroughAView) {
    // Device position, application surface size and the format flag are changed below and put back
    // at the end.
    const int32_t savedX = g_InputState.deviceX[0], savedY = g_InputState.deviceY[0];
    const int32_t appW = GR_AppSurfaceWidth, appH = GR_AppSurfaceHeight;
    const bool newFormat = Run_NewFormat;
    Run_NewFormat = false;  // a legacy view rectangle, no camera
    // Port scale 1 and an application surface the size of the window make window and surface
    // pixels the same.
    GR_PortScaleX = GR_PortScaleY = 1;
    GR_AppSurfaceWidth = kTestDisplayWidth;
    GR_AppSurfaceHeight = kTestDisplayHeight;
    IO_SetInputSpace(kTestDisplayWidth, kTestDisplayHeight);
    // View 0 shows the room from (100, 50) at its port's size, so a room position is the window
    // position plus (100, 50): window (10, 20) reads (110, 70).
    IO_SetViewPort(0, -1, -1, 0, 0, kTestDisplayWidth, kTestDisplayHeight, 100, 50, kTestDisplayWidth, kTestDisplayHeight, 0);
    IO_SetDevicePosition(0, 10, 20);
    EXPECT_EQ(CallReal("window_mouse_get_x"), 10);
    EXPECT_EQ(CallReal("window_mouse_get_y"), 20);
    EXPECT_EQ(CallReal("window_view_mouse_get_x", {R(0)}), 110);
    EXPECT_EQ(CallReal("window_view_mouse_get_y", {R(0)}), 70);
    IO_ClearViewPort(0);
    IO_SetInputSpace(640, 480);
    GR_AppSurfaceWidth = appW;
    GR_AppSurfaceHeight = appH;
    IO_SetDevicePosition(0, savedX, savedY);
    Run_NewFormat = newFormat;
}
