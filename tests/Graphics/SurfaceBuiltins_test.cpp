// The surface built-ins through the built-in table: creation and its fatal
// size, resizing within its limits, freeing a surface in use, the extra
// target slots; on the headless context pixels read, saved and copied.
#include <gtest/gtest.h>

#include "Code/Code_Function.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Debug/Debug_Link.h"
#include "ErrorCapture.h"
#include "Function/Function_Graphics.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

// Every argument, ids included, reaches a built-in as a real made here.
SValue R(double d) { return SValue::Real(d); }

// Registered again whenever another test emptied the table.
void Register() {
    // The index Function_Find writes is not used: only whether "surface_create" is found matters,
    // and a miss registers the whole surface group again.
    int index = -1;
    if (!Function_Find("surface_create", &index)) InitSurfaceFunctions();
}

// Pops every pushed target before freeing all surfaces, so no surface is still a target when it is
// freed and the next test starts with an empty stack.
void ClearSurfaces() {
    while (GR_Surface_StackDepth() > 0) surface_reset_target_native();
    GR_Surface_FreeAll();
}

// Needs no headless context: only ids, sizes, return values, the target stack and the reported
// texts are checked.
struct SurfaceBuiltins : testing::Test {
    void SetUp() override {
        Register();
        GraphicsLog_Start();
        ResetErrorRoad();
    }
    void TearDown() override {
        ClearSurfaces();
        ResetErrorRoad();
    }
    // Matches a substring of the last reported error, so extra text around the message does not
    // fail the check.
    static bool Said(const char* text) { return LastErrorText().find(text) != std::string::npos; }
    // A failed creation answers -1, which survives the cast to int32_t.
    static int32_t Create(int w, int h) { return int32_t(CallReal("surface_create", {R(w), R(h)})); }
};

}  // namespace

TEST_F(SurfaceBuiltins, CreationAnswersFreshIdsAndAZeroSideIsFatal) {
    const int32_t a = Create(10, 10), b = Create(10, 10);
    EXPECT_GE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(CallReal("surface_get_width", {R(a)}), 10);
    // Each side is tried at zero on its own, and the error road is reset each time, so each
    // message comes from that call.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}}) {
        ResetErrorRoad();
        EXPECT_EQ(Create(w, h), -1);
        EXPECT_TRUE(Said("Can't create a surface with either a width or height of 0")) << w << "x" << h;
    }
    ResetErrorRoad();
    EXPECT_EQ(CallReal("surface_create_ext", {R(1), R(2), R(3)}), -1);
    EXPECT_TRUE(Said("surface_create_ext() not supported"));
    // An unknown id answers -1 for both width and texture rather than reporting.
    EXPECT_EQ(CallReal("surface_get_width", {R(98765)}), -1);
    EXPECT_EQ(CallReal("surface_get_texture", {R(98765)}), -1);
    const SValue texture = CallBuiltinNamed("surface_get_texture", {R(a)});
    // The texture of a live surface comes back as a pointer value, not a real.
    EXPECT_EQ(texture.Kind(), VALUE_PTR);
}

// Each case resizes the same surface in turn, so wantW is the width left by the cases so far: 16
// while the first three fail, 8192 after the fourth (so 8192 is allowed and 8193 is not), then 1.
TEST_F(SurfaceBuiltins, ResizeKeepsItsLimits) {
    const int32_t s = Create(16, 16);
    struct Case {
        int32_t id, w, h;
        const char* said;  // null: resized
        int32_t wantW;
    } cases[] = {
        {s, 8193, 10, "Invalid surface dimensions", 16}, {s, 0, 10, "Invalid surface dimensions", 16},
        {s, 10, -1, "Invalid surface dimensions", 16},   {s, 8192, 8192, nullptr, 8192},
        {s, 1, 1, nullptr, 1},                           {99999, 4, 4, "Surface does not exist", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ResetErrorRoad();
        const SValue r = CallBuiltinNamed("surface_resize", {R(c.id), R(c.w), R(c.h)});
        if (c.said) {
            EXPECT_TRUE(Said(c.said));
            // A refused resize answers something other than a real.
            EXPECT_NE(r.Kind(), VALUE_REAL);
        } else {
            // The ternary yields -1 for a non-real result, so a wrong kind fails the comparison
            // instead of reading r.real.
            EXPECT_EQ(r.Kind() == VALUE_REAL ? r.real : -1, 1);
        }
        EXPECT_EQ(CallReal("surface_get_width", {R(c.id)}), c.wantW);
    }
}

TEST_F(SurfaceBuiltins, TheApplicationSurfaceResizeWaitsForTheRoomDraw) {
    // The application-surface globals are saved here and restored at the end so later tests see
    // them unchanged.
    const int32_t app = GR_ApplicationSurface, appW = GR_AppSurfaceWidth, appH = GR_AppSurfaceHeight;
    GR_ApplicationSurface = Create(32, 32);
    GR_AppSurfaceWidth = GR_AppSurfaceHeight = 32;
    GR_AppSurfaceResizePending = false;
    EXPECT_EQ(CallReal("surface_resize", {R(GR_ApplicationSurface), R(64), R(48)}), 1);
    EXPECT_TRUE(GR_AppSurfaceResizePending);
    EXPECT_EQ(GR_AppSurfaceResizeWidth, 64);
    EXPECT_EQ(GR_AppSurfaceResizeHeight, 48);
    // The width is still 32: the resize is only recorded as pending, with 64 x 48 kept for later.
    EXPECT_EQ(CallReal("surface_get_width", {R(GR_ApplicationSurface)}), 32);
    // Never freed by the built-in.
    CallBuiltinNamed("surface_free", {R(GR_ApplicationSurface)});
    // The surface_free call on the application surface leaves it existing.
    EXPECT_EQ(CallReal("surface_exists", {R(GR_ApplicationSurface)}), 1);
    GR_AppSurfaceResizePending = false;
    GR_ApplicationSurface = app;
    GR_AppSurfaceWidth = appW;
    GR_AppSurfaceHeight = appH;
}

TEST_F(SurfaceBuiltins, ASurfaceInUseIsKeptUntilItsTargetIsReset) {
    const int32_t s = Create(8, 8);
    EXPECT_EQ(CallReal("surface_set_target", {R(s)}), 1);
    EXPECT_EQ(CallReal("surface_get_target"), s);
    CallBuiltinNamed("surface_free", {R(s)});
    EXPECT_TRUE(Said("Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface stack."));
    // The refused free leaves the surface alive; it is freed once the reset has taken it off the
    // stack.
    EXPECT_EQ(CallReal("surface_exists", {R(s)}), 1);
    EXPECT_EQ(CallReal("surface_reset_target"), 1);
    // With the stack empty the target reads -1.
    EXPECT_EQ(CallReal("surface_get_target"), -1);
    CallBuiltinNamed("surface_free", {R(s)});
    EXPECT_EQ(CallReal("surface_exists", {R(s)}), 0);

    // A negative id frees nothing, whatever lives there.
    const int32_t t = Create(8, 8);
    ResetErrorRoad();
    CallBuiltinNamed("surface_free", {R(-1)});
    // -t - 1 is negative for any valid id, e.g. t = 5 gives -6, so a negative id that mirrors a
    // live one frees nothing either.
    CallBuiltinNamed("surface_free", {R(-t - 1)});
    EXPECT_EQ(CallReal("surface_exists", {R(t)}), 1);
    // The ignored negative ids report nothing at all.
    EXPECT_EQ(LastErrorText(), "");
}

// One colour attachment only: an extra slot's set fails, and the slot does
// not keep the id (it would pin the surface: surface_free refuses a target).
TEST_F(SurfaceBuiltins, ExtraTargetSlotsAnswerZeroAndPinNothing) {
    const int32_t s = Create(8, 8);
    // Slots 4 and -1 lie outside the slot range and 2 and 3 are extra slots; every one answers 0
    // and reads back -1.
    for (int slot : {4, -1, 2, 3}) {
        EXPECT_EQ(CallReal("surface_set_target_ext", {R(slot), R(s)}), 0) << slot;
        EXPECT_EQ(CallReal("surface_get_target_ext", {R(slot)}), -1) << slot;
    }
    // A depth of 0 shows no extra-slot set pushed anything, which is why the free below succeeds.
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    CallBuiltinNamed("surface_free", {R(s)});
    EXPECT_EQ(CallReal("surface_exists", {R(s)}), 0);
}

TEST_F(SurfaceBuiltins, TargetsNestSeventeenDeepAndUnbalancedResetsAreFatal) {
    const int32_t s = Create(8, 8);
    // kSurfaceStackSize pushes of the same surface all succeed; the next one is refused.
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_EQ(CallReal("surface_set_target", {R(s)}), 1) << i;
    EXPECT_EQ(CallReal("surface_set_target", {R(s)}), 0);
    EXPECT_TRUE(Said("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_EQ(CallReal("surface_reset_target"), 1);
    // Cleared so the message checked below can only come from the unbalanced pop.
    ResetErrorRoad();
    EXPECT_EQ(CallReal("surface_reset_target"), 0);
    EXPECT_TRUE(Said("Unbalanced surface stack. you are trying to pop a surface that has not been set."));
}

TEST_F(SurfaceBuiltins, DepthSwitchAndMissingSurfacesInDrawsAndReads) {
    const bool depth = GR_SurfaceDepthBuffers;
    CallBuiltinNamed("surface_depth_disable", {R(1)});
    EXPECT_EQ(CallReal("surface_get_depth_disable"), 1);
    CallBuiltinNamed("surface_depth_disable", {R(0)});
    EXPECT_EQ(CallReal("surface_get_depth_disable"), 0);
    // The depth switch is global state, so its value is restored directly.
    GR_SurfaceDepthBuffers = depth;

    struct Case {
        const char* name;
        std::vector<SValue> args;
    } cases[] = {
        {"draw_surface", {R(777), R(0), R(0)}},
        {"draw_surface_stretched", {R(777), R(0), R(0), R(4), R(4)}},
        {"draw_surface_tiled", {R(777), R(0), R(0)}},
        {"surface_getpixel_ext", {R(777), R(0), R(0)}},
        {"surface_save", {R(777), SValue::String("x.png")}},
        {"surface_copy", {R(777), R(0), R(0), R(778)}},
    };
    for (Case& c : cases) {
        ResetErrorRoad();
        // Ids 777 and 778 were never created; surface_copy gets a missing id on both sides.
        const SValue r = CallBuiltinNamed(c.name, c.args);
        EXPECT_TRUE(Said("Trying to use non-existing surface.")) << c.name;
        // Some of these built-ins answer a non-real on failure; only those that answer a real must
        // answer 0.
        if (r.Kind() == VALUE_REAL) {
            EXPECT_EQ(r.real, 0) << c.name;
        }
    }
}

// ---- on the headless context ------------------------------------------------------------------

namespace {

struct SurfacePixelBuiltins : testing::Test {
    void SetUp() override {
        // Skips, rather than fails, where no headless context can be opened.
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        Register();
        ResetErrorRoad();
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        // Starts the display from opaque black so pixel reads do not see an earlier test's
        // drawing.
        GR_Clear(0xFF000000u, 7, 1.0f);
        // A per-process directory keeps concurrent runs from sharing or deleting each other's
        // saved files.
        area = std::filesystem::temp_directory_path() / ("vn_surfacebuiltins_" + std::to_string(getpid()));
        std::filesystem::remove_all(area);
        std::filesystem::create_directories(area);
        // Points saving at that directory, so the file names the built-ins receive land there.
        LoadSave_SetDirectories(area.string().c_str(), area.string().c_str());
    }
    void TearDown() override {
        ClearSurfaces();
        ResetErrorRoad();
        std::filesystem::remove_all(area);
        LoadSave_SetDirectories("", "");
    }
    // The saved PNG's pixels, empty when there is no such file.
    std::vector<uint32_t> Load(const char* name, int* w, int* h) {
        char path[kLoadSavePathMax];
        // Builds the path the same way the save does; any failure here, or no file, yields an
        // empty result.
        if (LoadSave_MakeSavePath(path, sizeof path, name) != 0 || !std::filesystem::exists(path)) return {};
        FILE* f = fopen(path, "rb");
        std::string bytes(size_t(std::filesystem::file_size(path)), '\0');
        const bool read = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        fclose(f);
        if (!read) return {};
        // Decodes the whole file into 32-bit pixels, writing the width and height back through w
        // and h.
        uint32_t* pixels = LoadPNGToBitmap32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, 0);
        if (!pixels) return {};
        // The size_t product avoids int overflow; the copy lets the decoder's buffer be released
        // with VN_Free.
        std::vector<uint32_t> out(pixels, pixels + size_t(*w) * size_t(*h));
        VN_Free(pixels);
        return out;
    }
    std::filesystem::path area;
};

}  // namespace

TEST_F(SurfacePixelBuiltins, ClearedReadBackAndOutsideReadsZero) {
    const int32_t s = int32_t(CallReal("surface_create", {R(16), R(16)}));
    ASSERT_EQ(CallReal("surface_set_target", {R(s)}), 1);
    GR_Draw_ClearAlpha(255, 1.0f);
    ASSERT_EQ(CallReal("surface_reset_target"), 1);
    struct Case {
        const char* name;
        int x, y;
        double want;
    } cases[] = {
        {"surface_getpixel", 3, 4, 255},       {"surface_getpixel_ext", 3, 4, 4278190335.0}, {"surface_getpixel_ext", 16, 0, 0},
        {"surface_getpixel_ext", -1, 0, 0},    {"surface_getpixel", 0, 16, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CallReal(c.name, {R(s), R(c.x), R(c.y)}), c.want) << c.name << " " << c.x << "," << c.y;
}

// The buffer built-ins reach a surface's pixels once the surface group is
// registered: read into a buffer at an offset, written back from another.
TEST_F(SurfacePixelBuiltins, BuffersReadAndWriteTheSurfacesPixels) {
    // Registered again whenever another test (or an earlier repeat) emptied the table.
    if (int index = -1; !Function_Find("buffer_get_surface", &index)) InitBufferFunctions();
    const int32_t s = int32_t(CallReal("surface_create", {R(4), R(2)}));
    ASSERT_EQ(CallReal("surface_set_target", {R(s)}), 1);
    GR_Draw_Clear(0xFF0000FFu);
    ASSERT_EQ(CallReal("surface_reset_target"), 1);

    // 40 bytes hold the 4 x 2 surface's 32 bytes at offset 4 with 4 spare bytes on each side.
    const int into = Buffer_Create(40, BUFFER_KIND_FIXED, 1);
    CallBuiltinNamed("buffer_get_surface", {R(into), R(s), R(0), R(4), R(0)});
    const uint8_t* bytes = Buffer_Get(into)->Data();
    for (int i = 0; i < 40; ++i) {
        // Byte position within its pixel; for i < 4 the value is negative, but those bytes are
        // caught by the first test.
        const int inPixel = (i - 4) % 4;
        // Each pixel of 0xFF0000FF lies in memory as FF 00 00 FF, so within-pixel bytes 0 and 3
        // are 0xFF; bytes 0..3 and 36..39 are never written and stay 0. Example: i = 7 gives
        // inPixel 3, so 0xFF.
        const int expected = i < 4 || i >= 36 ? 0 : inPixel == 0 || inPixel == 3 ? 0xFF : 0;
        EXPECT_EQ(bytes[i], expected) << i;
    }

    // Green, one byte into its buffer.
    const int from = Buffer_Create(33, BUFFER_KIND_FIXED, 1);
    uint8_t green[33] = {0};
    // Sets the second and fourth byte of each of the 8 pixels, shifted one byte to match the
    // offset 1 passed to buffer_set_surface.
    for (int p = 0; p < 8; ++p) green[1 + 4 * p + 1] = green[1 + 4 * p + 3] = 0xFF;
    ASSERT_TRUE(Buffer_Get(from)->WriteBytes(green, sizeof green));
    CallBuiltinNamed("buffer_set_surface", {R(from), R(s), R(0), R(1), R(0)});
    // 4278255360 is 0xFF00FF00; checked at the first pixel and the last, (3, 1), so the whole
    // write landed.
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(s), R(0), R(0)}), 4278255360.0);
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(s), R(3), R(1)}), 4278255360.0);
    EXPECT_EQ(LastErrorText(), "");
    Buffer_Free(into);
    Buffer_Free(from);
}

// A surface drawn into (red, a green top-left quarter), drawn back onto the
// display, saved whole and in part, and copied into another surface.
TEST_F(SurfacePixelBuiltins, DrawnSavedAndCopied) {
    const int32_t s = int32_t(CallReal("surface_create", {R(32), R(32)}));
    ASSERT_EQ(CallReal("surface_set_target", {R(s)}), 1);
    GR_Draw_Clear(0xFF0000FFu);
    draw_set_colour_native(0x00FF00u);
    GR_Draw_Rectangle(false, 0, 0, 15, 15);
    // Puts the draw colour back to white so it is not left green after the rectangle.
    draw_set_colour_native(0xFFFFFFu);
    ASSERT_EQ(CallReal("surface_reset_target"), 1);

    CallBuiltinNamed("draw_surface", {R(s), R(100), R(200)});
    CallBuiltinNamed("draw_surface_stretched", {R(s), R(0), R(0), R(64), R(64)});
    GR_Batch_Flush();
    // Drawn at (100, 200), so (104, 204) falls in the green quarter and (124, 224) in the red.
    EXPECT_EQ(GraphicsGL_Pixel(104, 204), 0xFF00FF00u);
    EXPECT_EQ(GraphicsGL_Pixel(124, 224), 0xFF0000FFu);
    // Stretched 32 to 64 the scale is 2, so green covers 0..31: (20, 20) is green and (50, 50)
    // red.
    EXPECT_EQ(GraphicsGL_Pixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(GraphicsGL_Pixel(50, 50), 0xFF0000FFu);

    CallBuiltinNamed("surface_save", {R(s), SValue::String("whole.png")});
    CallBuiltinNamed("surface_save_part", {R(s), SValue::String("part.png"), R(8), R(8), R(16), R(16)});
    // 20 + 16 passes the 32-pixel edge, so no file is expected; far.png and wide.png likewise
    // reach past the surface.
    CallBuiltinNamed("surface_save_part", {R(s), SValue::String("outside.png"), R(20), R(20), R(16), R(16)});
    CallBuiltinNamed("surface_save", {R(s), SValue::String("")});
    CallBuiltinNamed("surface_save_part", {R(s), SValue::String("far.png"), R(INT32_MAX), R(INT32_MAX), R(16), R(16)});
    CallBuiltinNamed("surface_save_part", {R(s), SValue::String("wide.png"), R(8), R(0), R(INT32_MAX), R(1)});
    int w = 0, h = 0;
    std::vector<uint32_t> whole = Load("whole.png", &w, &h);
    ASSERT_EQ(whole.size(), 32u * 32u);
    // Pixels are row-major: (2, 2) at 2 * 32 + 2 lies in the green quarter, (30, 30) in the red.
    EXPECT_EQ(whole[size_t(2 * 32 + 2)], 0xFF00FF00u);
    EXPECT_EQ(whole[size_t(30 * 32 + 30)], 0xFF0000FFu);
    std::vector<uint32_t> part = Load("part.png", &w, &h);
    ASSERT_EQ(part.size(), 16u * 16u);
    // The part's last pixel is (23, 23) of the surface, past the green quarter.
    EXPECT_EQ(part[0], 0xFF00FF00u);         // (8, 8) of the surface
    EXPECT_EQ(part[size_t(15 * 16 + 15)], 0xFF0000FFu);
    for (const char* name : {"outside.png", "far.png", "wide.png"}) EXPECT_TRUE(Load(name, &w, &h).empty()) << name;

    // The green quarter copied to (16, 16) of a blue surface, alpha included.
    const int32_t d = int32_t(CallReal("surface_create", {R(32), R(32)}));
    ASSERT_EQ(CallReal("surface_set_target", {R(d)}), 1);
    GR_Draw_Clear(0xFFFF0000u);
    ASSERT_EQ(CallReal("surface_reset_target"), 1);
    // Copies the 16 x 16 green quarter of s to (16, 16) of d.
    CallBuiltinNamed("surface_copy_part", {R(d), R(16), R(16), R(s), R(0), R(0), R(16), R(16)});
    // The copy leaves no surface set as target.
    EXPECT_EQ(CallReal("surface_get_target"), -1);
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(d), R(20), R(20)}), double(0xFF00FF00u));
    // (4, 4) lies outside the copied area, so it keeps d's clear colour.
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(d), R(4), R(4)}), double(0xFFFF0000u));
    CallBuiltinNamed("surface_copy", {R(d), R(0), R(0), R(s)});
    // The whole copy at (0, 0) overwrites d, so (30, 30) takes s's red.
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(d), R(30), R(30)}), double(0xFF0000FFu));
    // Corners anywhere in the integers copy nothing visible and leave the target as it was.
    CallBuiltinNamed("surface_copy_part", {R(d), R(INT32_MIN), R(INT32_MAX), R(s), R(INT32_MAX), R(INT32_MIN), R(INT32_MAX), R(INT32_MAX)});
    EXPECT_EQ(CallReal("surface_get_target"), -1);
    // (30, 30) still holds the red from the whole copy, so the extreme corners changed nothing.
    EXPECT_EQ(CallReal("surface_getpixel_ext", {R(d), R(30), R(30)}), double(0xFF0000FFu));
}
