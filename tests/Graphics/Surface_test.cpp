// Surfaces: ids, the target stack and its fatal texts, resizing, the copy into
// a bitmap; on the headless context a surface drawn into and drawn back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>

#include "ErrorCapture.h"
#include "GraphicsFixture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"

namespace {

struct Surfaces : testing::Test {
    void SetUp() override {
        GraphicsLog_Start();
        ResetErrorRoad();
    }
    void TearDown() override {
        while (GR_Surface_StackDepth() > 0) surface_reset_target_native();
        GR_Surface_FreeAll();
        ResetErrorRoad();
    }
    bool Fatal(const char* text) { return LastErrorText().find(text) != std::string::npos; }
};

}  // namespace

TEST_F(Surfaces, IdsAreNeverReused) {
    const int a = GR_Surface_Create(8, 8, -1), b = GR_Surface_Create(8, 8, -1);
    EXPECT_EQ(b, a + 1);
    GR_Surface_Free(a, false);
    EXPECT_FALSE(GR_Surface_Exists(a));
    const int c = GR_Surface_Create(8, 8, -1);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(GR_Surface_GetWidth(c), 8);
    EXPECT_EQ(GR_Surface_GetWidth(a), -1);
    EXPECT_EQ(GR_Surface_GetTexture(a), -1);
    EXPECT_TRUE(GR_Texture_Exists(GR_Surface_GetTexture(c)));
    // Failed creations leave no record.
    EXPECT_EQ(GR_Surface_Create(0, 8, -1), -1);
    EXPECT_EQ(GR_Surface_Create(8, 8, 999), -1);
}

TEST_F(Surfaces, SeventeenTargetsNestAndTheEighteenthIsFatal) {
    const int s = GR_Surface_Create(16, 16, -1);
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, s)) << i;
    EXPECT_EQ(GR_Surface_StackDepth(), 17);
    EXPECT_FALSE(GR_Surface_SetTarget(0, s));
    EXPECT_TRUE(Fatal("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
    EXPECT_EQ(GR_Surface_StackDepth(), 17);
    for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(surface_reset_target_native());
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    ResetErrorRoad();
    EXPECT_FALSE(surface_reset_target_native());
    EXPECT_TRUE(Fatal("Unbalanced surface stack. you are trying to pop a surface that has not been set."));
    ResetErrorRoad();
    EXPECT_FALSE(GR_Surface_SetTarget(0, 4242));
    EXPECT_TRUE(Fatal("Trying to set a surface target that does not exist."));
}

TEST_F(Surfaces, TheSameTargetPushesWithoutRebinding) {
    const int s = GR_Surface_Create(16, 16, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    const int framebuffers = TexturesM_FramebufferDepth();
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    EXPECT_EQ(TexturesM_FramebufferDepth(), framebuffers);
    EXPECT_EQ(GR_Surface_StackDepth(), 2);
    ASSERT_TRUE(surface_reset_target_native());
    EXPECT_EQ(TexturesM_FramebufferDepth(), framebuffers);
    EXPECT_EQ(GR_Surface_GetTarget(), s);
    ASSERT_TRUE(surface_reset_target_native());
    EXPECT_EQ(TexturesM_FramebufferDepth(), framebuffers - 1);
}

// A bind that fails (here the framebuffer stack below is full) takes its entry
// back: the stack depth stays and the script's reset has nothing to pop.
TEST_F(Surfaces, AFailedBindLeavesTheStackAsItWas) {
    const int s = GR_Surface_Create(16, 16, -1);
    int pushed = 0;
    while (TexturesM_PushFramebuffer()) ++pushed;
    EXPECT_FALSE(GR_Surface_SetTarget(0, s));
    EXPECT_TRUE(Fatal("surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    for (int i = 0; i < pushed; ++i) TexturesM_PopFramebuffer();
}

TEST_F(Surfaces, ASurfaceOnTheStackIsNotResized) {
    const int outer = GR_Surface_Create(16, 16, -1), inner = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, outer));
    ASSERT_TRUE(GR_Surface_SetTarget(0, inner));
    EXPECT_TRUE(GR_Surface_IsOnStack(outer));
    EXPECT_FALSE(GR_Surface_Resize(outer, 32, 32));
    EXPECT_TRUE(Fatal("Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface stack."));
    surface_reset_target_native();
    surface_reset_target_native();
    ResetErrorRoad();
    EXPECT_TRUE(GR_Surface_Resize(outer, 32, 24));
    EXPECT_EQ(GR_Surface_GetWidth(outer), 32);
    EXPECT_EQ(GR_Surface_GetHeight(outer), 24);
}

TEST_F(Surfaces, TheApplicationSurfaceAnswersItsRecordedSize) {
    GR_ApplicationSurface = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_Resize(GR_ApplicationSurface, 40, 30));
    EXPECT_EQ(GR_AppSurfaceWidth, 40);
    EXPECT_EQ(GR_AppSurfaceHeight, 30);
    GR_AppSurfaceWidth = 77;  // as while the surface is being made again
    EXPECT_EQ(GR_Surface_GetWidth(GR_ApplicationSurface), 77);
    GR_Surface_Free(GR_ApplicationSurface, false);  // only freed when forced
    EXPECT_TRUE(GR_Surface_Exists(GR_ApplicationSurface));
    Display_Reset();
    EXPECT_EQ(GR_ApplicationSurface, kNoApplicationSurface);
}

TEST(SurfacePixels, DrawnIntoAndDrawnBack) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    GR_Clear(0xFF000000u, 7, 1.0f);
    const int s = GR_Surface_Create(32, 32, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Clear(0xFF0000FFu);  // red
    draw_set_colour_native(0x00FF00u);
    GR_Draw_Rectangle(false, 0, 0, 15, 15);  // green top-left quarter
    ASSERT_TRUE(surface_reset_target_native());
    GR_Surface_Draw(s, 100, 200);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(104, 204), 0xFF00FF00u);
    EXPECT_EQ(GraphicsGL_Pixel(124, 224), 0xFF0000FFu);
    EXPECT_EQ(GraphicsGL_Pixel(140, 240), 0xFF000000u);  // outside the surface

    // A copy with a corner outside the surface: zero there.
    TBitmap* b = GR_Surface_ToBitmap(s, -2, -2, 4, 4);
    ASSERT_NE(b, nullptr);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(b->Pixels());
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(p[y * 4 + x], (x < 2 || y < 2) ? 0u : 0xFF00FF00u) << x << "," << y;
    delete b;
    GR_Surface_Free(s, false);
}

// The copy is as large as the request: a size no surface can have is refused
// with a console line, and a corner near 2^31 neither wraps into the surface
// nor reads it (the result is all zero).
TEST(SurfacePixels, ACopyLargerThanAnySurfaceIsRefused) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    const int s = GR_Surface_Create(16, 16, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Clear(0xFF0000FFu);
    ASSERT_TRUE(surface_reset_target_native());
    struct Case {
        int x, y, w, h;
        bool made;
        uint32_t first;
    } cases[] = {
        {0, 0, 8193, 1, false, 0},
        {0, 0, 1, 8193, false, 0},
        {0, 0, INT32_MAX, INT32_MAX, false, 0},
        {INT32_MAX - 2, 0, 4, 4, true, 0},
        {0, INT32_MAX - 2, 4, 4, true, 0},
        {INT32_MIN, INT32_MIN, 4, 4, true, 0},
        {12, 12, 8, 8, true, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        LogLines log;
        TBitmap* b = GR_Surface_ToBitmap(s, c.x, c.y, c.w, c.h);
        if (!c.made) {
            EXPECT_EQ(b, nullptr);
            EXPECT_FALSE(log.All().empty());
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetWidth(), c.w);
        ASSERT_NE(b->Pixels(), nullptr);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(b->Pixels())[0], c.first);
        delete b;
    }
    GR_Surface_Free(s, false);
}

TEST(SurfacePixels, ARotatedPartOfATexture) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    GR_Clear(0xFF000000u, 7, 1.0f);
    // Left half red, right half blue.
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels[size_t(y * 16 + x)] = x < 8 ? 0xFF0000FFu : 0xFFFF0000u;
    const int t = GR_Texture_Create(16, 16, pixels.data(), pixels.size() * 4);
    // The right (blue) half, 8 x 16, scaled 4, turned a quarter counter-clockwise
    // about its top-left corner at (100, 300): it covers x 100..164, y 268..300.
    ASSERT_EQ(GR_Texture_DrawPart(t, 0xFFFFFF, 8, 0, 8, 16, 100, 300, 4, 4, 1.5707964f, 1), 1);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(130, 285), 0xFFFF0000u);
    EXPECT_EQ(GraphicsGL_Pixel(130, 310), 0xFF000000u);  // below the anchor: nothing
    EXPECT_EQ(GraphicsGL_Pixel(90, 285), 0xFF000000u);
    GR_Texture_Free(t);
}

// A surface smaller than its texture (sides rounded up to powers of two): the
// clear reaches one row and column past it, then the view port comes back.
TEST_F(Surfaces, TheClearOfASurfaceReachesPastItsEdge) {
    const bool npot = GR_Caps.npot;
    GR_Caps.npot = false;
    const int s = GR_Surface_Create(20, 12, -1);
    GR_Caps.npot = npot;
    ASSERT_EQ(GR_Texture_GetGLObject(GR_Surface_GetTexture(s))->width, 32);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GLC_ClearLog();
    GR_Draw_Clear(0xFF00FF00u);
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    std::vector<std::vector<double>> ports;
    for (size_t i = 0; i < n; ++i)
        if (std::string(calls[i].name) == "glViewport") ports.push_back({calls[i].args[0], calls[i].args[1], calls[i].args[2], calls[i].args[3]});
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0], (std::vector<double>{0, 0, 21, 13}));
    EXPECT_EQ(ports[1], (std::vector<double>{0, 0, 20, 12}));
}
