// Drawing on a real GL ES 2 device: the headless llvmpipe context the process
// shares, at the phone display's size. Pixels are sampled inside flat areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kBlack = 0xFF000000u;

class Pixels : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Clear(kBlack, 7, 1.0f);
    }
    // A rectangle in room coordinates (y down) of one colour.
    static void Rect(float x0, float y0, float x1, float y1, uint32_t colour, CTexture* texture = nullptr, float u1 = 1, float v1 = 1) {
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture, 24, 6));
        v[0] = {x0, y0, 0, colour, 0, 0};
        v[1] = {x1, y0, 0, colour, u1, 0};
        v[2] = {x1, y1, 0, colour, u1, v1};
        v[3] = v[2];
        v[4] = {x0, y1, 0, colour, 0, v1};
        v[5] = v[0];
    }
    // Draws a 64 x 32 target red on its left half and green on its right (a split
    // that survives the target's flip), then draws it back on the display over
    // (100, 100)-(228, 164), unfiltered.
    static void DrawSplitAndBack(CTexture* target) {
        ASSERT_EQ(TexturesM_PushFramebuffer(), 1);
        ASSERT_EQ(TexturesM_SetRenderTarget(0, target), 1);
        GR_SetViewPort(0, 0, 64, 32);
        GR_SetViewTransform(0, 0, 64, 32, 0);
        Rect(0, 0, 32, 32, kRed);
        Rect(32, 0, 64, 32, kGreen);
        GR_Batch_Flush();
        ASSERT_EQ(TexturesM_PopFramebuffer(), 1);
        GR_SetViewPort(0, 0, kTestDisplayWidth, kTestDisplayHeight);
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Texture_SetInterpolation(0);
        Rect(100, 100, 228, 164, 0xFFFFFFFFu, target);
        GR_Batch_Flush();
    }
};

}  // namespace

TEST_F(Pixels, EveryBuiltInProgramCompilesAndLinks) {
    for (int slot = 0; slot < kDefaultShaderSlots; ++slot) EXPECT_NE(GR_DefaultShaderSlot(slot), -1) << slot;
    // The device answers a GL ES version the parser understands (Mesa: 3.x).
    EXPECT_GE(GR_Caps.major, 2);
    EXPECT_TRUE(GR_Caps.vertexBuffers);
    EXPECT_TRUE(GR_Caps.npot);
}

// A second off-screen context opened and closed beside the one in use (a tool
// or test drawing on its own) leaves the first one current and drawing: the
// display they share stays up until the last context closes.
TEST_F(Pixels, ASecondContextClosingLeavesTheFirstDrawing) {
    Rect(0, 0, 320, 100, kRed);
    GR_Batch_Flush();
    for (int round = 0; round < 2; ++round) {
        CHeadlessContext other;
        ASSERT_TRUE(other.Open(16, 16));
        other.Close();
    }
    EXPECT_EQ(GraphicsGL_Pixel(10, 10), kRed);
    Rect(0, 100, 320, 568, kGreen);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(10, 300), kGreen);
}

// Code that binds GL's framebuffer or sets its view port and scissor box
// itself after handing over what waited (a shell binding its screen) does not
// leave the next drawing there, though the graphics core asks again for the
// ones GL had: a target set and reset puts the display back.
TEST_F(Pixels, BindingsAndBoxesSetBesideTheCoreGiveWayAtItsNextDraw) {
    const struct {
        const char* name;
        bool framebuffer, boxes;
    } cases[] = {{"framebuffer", true, false}, {"boxes", false, true}};
    const int32_t s = GR_Surface_Create(8, 8, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Clear(kBlack, 7, 1.0f);
        Rect(0, 0, 320, 100, kRed);
        GR_Batch_Flush();
        GLC_ApplyPending();
        if (c.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (c.boxes) glViewport(0, 0, 16, 16), glScissor(0, 0, 16, 16);
        ASSERT_TRUE(GR_Surface_SetTarget(0, s));
        ASSERT_TRUE(surface_reset_target_native());
        Rect(0, 100, 320, 568, kGreen);
        GR_Batch_Flush();
        EXPECT_EQ(GraphicsGL_Pixel(10, 10), kRed);
        EXPECT_EQ(GraphicsGL_Pixel(10, 300), kGreen);
        EXPECT_EQ(GraphicsGL_Pixel(300, 550), kGreen);
    }
    GR_Surface_Free(s, true);
}

TEST_F(Pixels, RoomYPointsDownAndReadsComeTopRowFirst) {
    Rect(0, 0, 320, 100, kRed);
    Rect(0, 100, 320, 568, kGreen);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(10, 10), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(10, 300), kGreen);
    uint32_t* block = GR_ReadScreen(0, 0, 5, 98, 1, 4);  // rows 98..101
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], kRed);
    EXPECT_EQ(block[1], kRed);
    EXPECT_EQ(block[2], kGreen);
    EXPECT_EQ(block[3], kGreen);
    VN_Free(block);
    // While a surface is the target the rectangle is read as it stands, rows in
    // GL order: here the framebuffer's row 0 is the display's bottom row.
    TexturesM_SetRenderTargetSign(-1);
    block = GR_ReadScreen(0, 0, 5, 466, 1, 4);  // display rows 101..98 from the top
    TexturesM_SetRenderTargetSign(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], kGreen);
    EXPECT_EQ(block[1], kGreen);
    EXPECT_EQ(block[2], kRed);
    EXPECT_EQ(block[3], kRed);
    VN_Free(block);
    EXPECT_EQ(GR_ReadScreen(0, 0, 0, 0, 0, 5), nullptr);
}

TEST_F(Pixels, AlphaTestWithReferenceZeroDiscardsOnlyClearFragments) {
    g_GPUState.SetRenderState(RS_BLENDENABLE, 0);  // without blending an undiscarded fragment writes its colour
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(0);
    Rect(0, 0, 100, 100, 0x000000FFu);   // red, alpha 0: discarded
    Rect(100, 0, 200, 100, 0x0100FF00u);  // green, alpha 1/255: drawn
    GR_Batch_Flush();
    GR_SetAlphaTest(false);
    g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(50, 50), kBlack);
    EXPECT_EQ(GraphicsGL_Pixel(150, 50) & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(Pixels, ARegionWrittenPastTheLeftEdgeStartsAtColumnZero) {
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    CTexture* t = CTexture::CreateFromPixels(white, 4, 1);
    GR_Texture_SetInterpolation(0);
    const uint32_t patch[4] = {kRed, kRed, kGreen, kBlue};
    GR_Texture_UpdateRegion(patch, t, -2, 0, 4, 1);  // columns 0, 1 take green and blue
    Rect(0, 0, 40, 10, 0xFFFFFFFFu, t);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(5, 5), kGreen);
    EXPECT_EQ(GraphicsGL_Pixel(15, 5), kBlue);
    EXPECT_EQ(GraphicsGL_Pixel(25, 5), 0xFFFFFFFFu);
    EXPECT_EQ(GraphicsGL_Pixel(35, 5), 0xFFFFFFFFu);
    CTexture::Free(t);
}

TEST_F(Pixels, ClearsFillTheTargetInTheColourWord) {
    // Both forms: glClear, and the full-target strip of "-intel", which must
    // leave the matrices as it found them.
    for (const bool quads : {false, true}) {
        GR_ClearWorkaround = quads;
        float view[16];
        GR_GetMatrix(MATRIX_VIEW, view);
        GR_Clear(0xFF336699u, 1, 0.5f);
        EXPECT_EQ(GraphicsGL_Pixel(0, 0), 0xFF336699u) << quads;
        EXPECT_EQ(GraphicsGL_Pixel(319, 567), 0xFF336699u) << quads;
        // Depth alone leaves the colour.
        GR_Clear(0xFF000000u, 2, 0.0f);
        EXPECT_EQ(GraphicsGL_Pixel(160, 300), 0xFF336699u) << quads;
        float after[16];
        GR_GetMatrix(MATRIX_VIEW, after);
        EXPECT_EQ(memcmp(view, after, sizeof view), 0) << quads;
        GR_Clear(kBlack, 7, 1.0f);
    }
    GR_ClearWorkaround = false;
}

TEST_F(Pixels, CompileAndLinkFailuresAreLoggedAndHandedBack) {
    LogLines log;
    const char* vs = "attribute vec3 in_Position; void main() { gl_Position = vec4(in_Position, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        int fragmentFailed;
        const char* line;
    };
    const Case cases[] = {
        {"vertex", "void main() { nonsense; }", fs, 0, "Error compiling shader:"},
        {"fragment", vs, "void main() { gl_FragColor = 1; }", 1, "Error compiling shader:"},
        {"link", "varying vec2 v; void main() { gl_Position = vec4(0.0); v = vec2(0.0); }",
         "precision mediump float; varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }", 0, "Error linking program:"},
    };
    for (const Case& c : cases) {
        LogLines::Lines().clear();
        char* error = nullptr;
        int flag = -1;
        const int count = ShaderManager_ProgramCount();
        EXPECT_EQ(ShaderManager_AddProgram(c.vertex, c.fragment, &error, &flag, 0, nullptr), -1) << c.what;
        EXPECT_EQ(ShaderManager_ProgramCount(), count) << c.what;
        EXPECT_EQ(flag, c.fragmentFailed) << c.what;
        EXPECT_EQ(log.Count(c.line), 1) << c.what;
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_GT(strlen(error), 0u) << c.what;
        VN_Free(error);
    }
    EXPECT_EQ(ShaderManager_AddProgram("", fs, nullptr, nullptr, 0, nullptr), -1);
}

TEST_F(Pixels, SamplersTakeUnitsWithTheBaseTextureOnUnitZero) {
    const char* vs = "attribute vec3 in_Position; attribute vec2 in_TextureCoord; attribute vec4 in_Colour0; attribute vec4 in_Colour1;"
                     "varying vec2 t; varying vec4 c;"
                     "void main() { gl_Position = vec4(in_Position, 1.0); t = in_TextureCoord; c = in_Colour0 + in_Colour1; }";
    const std::string withBase = "precision mediump float; varying vec2 t; varying vec4 c; uniform sampler2D first; uniform sampler2D "
                                 "vn_BaseTexture; uniform samplerCube cube; uniform vec4 tint;"
                                 "void main() { gl_FragColor = c * tint * texture2D(first, t) * texture2D(vn_BaseTexture, t) * textureCube(cube, vec3(t, 1.0)); }";
    const char* names[] = {"in_TextureCoord", "in_Colour1", "in_Colour0"};
    const int index = ShaderManager_AddProgram(vs, withBase.c_str(), nullptr, nullptr, 3, names);
    ASSERT_NE(index, -1);
    const SShaderProgram* p = ShaderManager_GetProgram(index);
    ASSERT_EQ(p->samplerCount, 2);  // the cube map is in neither table
    EXPECT_STREQ(p->samplers[0].name, "vn_BaseTexture");
    EXPECT_EQ(p->samplers[0].unit, 0);
    EXPECT_STREQ(p->samplers[1].name, "first");
    EXPECT_EQ(p->samplers[1].unit, 1);
    ASSERT_EQ(p->uniformCount, 1);
    EXPECT_STREQ(p->table[0].name, "tint");
    EXPECT_EQ(p->table[0].components, 4);
    ASSERT_EQ(p->listCount, 3);
    const int kinds[] = {4, 2, 2}, indices[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->listUsages[i], kinds[i]) << i;
        EXPECT_EQ(p->listUsageIndices[i], indices[i]) << i;
    }
    // Without a base texture the samplers count from unit 0.
    const std::string noBase = "precision mediump float; varying vec2 t; varying vec4 c; uniform sampler2D a; uniform sampler2D b;"
                               "void main() { gl_FragColor = c * texture2D(a, t) * texture2D(b, t); }";
    const SShaderProgram* q = ShaderManager_GetProgram(ShaderManager_AddProgram(vs, noBase.c_str(), nullptr, nullptr, 0, nullptr));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->samplerCount, 2);
    EXPECT_EQ(q->samplers[0].unit + q->samplers[1].unit, 1);
}

TEST_F(Pixels, CullingKeepsAndRemovesTheSameTrianglesOnTheDisplayAndOnASurface) {
    // Two triangles in room space, one wound each way; a surface draws the room
    // unmirrored, so the same triangle lands mirrored in the framebuffer.
    struct Tri {
        float x[3], y[3];
        float cx, cy;  // a point inside
    };
    const Tri tris[2] = {{{20, 100, 20}, {20, 20, 100}, 40, 40}, {{220, 220, 300}, {20, 100, 20}, 240, 40}};
    auto drawBoth = [&] {
        for (const Tri& t : tris) {
            auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3));
            for (int i = 0; i < 3; ++i) v[i] = {t.x[i], t.y[i], 0, kRed, 0, 0};
        }
        GR_Batch_Flush();
    };
    for (int mode : {1, 2}) {
        bool shownOnDisplay[2] = {}, shownOnSurface[2] = {};
        for (int sign : {1, -1}) {
            TexturesM_SetRenderTargetSign(sign);
            GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
            GR_Clear(kBlack, 7, 1.0f);
            g_GPUState.SetRenderState(RS_CULLMODE, mode);
            drawBoth();
            g_GPUState.SetRenderState(RS_CULLMODE, 0);
            GR_Batch_Flush();
            for (int k = 0; k < 2; ++k) {
                // Reads address the target as drawn: room rows on both (a surface is read unflipped).
                (sign > 0 ? shownOnDisplay : shownOnSurface)[k] = GraphicsGL_Pixel(int(tris[k].cx), int(tris[k].cy)) == kRed;
            }
        }
        TexturesM_SetRenderTargetSign(1);
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        EXPECT_NE(shownOnDisplay[0], shownOnDisplay[1]) << "mode " << mode << " culls one winding";
        EXPECT_EQ(shownOnDisplay[0], shownOnSurface[0]) << "mode " << mode;
        EXPECT_EQ(shownOnDisplay[1], shownOnSurface[1]) << "mode " << mode;
    }
}

TEST_F(Pixels, ARenderTargetDrawnIntoIsDrawnBack) {
    CTexture* target = CTexture::CreateBlank(64, 32, 1, 0x02, 6);
    ASSERT_NE(target->framebuffer, 0xFFFFFFFFu);
    ASSERT_NO_FATAL_FAILURE(DrawSplitAndBack(target));
    EXPECT_EQ(GraphicsGL_Pixel(130, 132), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(200, 132), kGreen);
    EXPECT_EQ(GraphicsGL_Pixel(50, 50), kBlack);
    CTexture::Free(target);
}

// With drawing off, draws and clears reach only the call log: the display keeps
// its pixels. What is made meanwhile (a render target) is GL's own, so once
// drawing is back it is drawn into and drawn with as ever.
TEST_F(Pixels, DrawingOffPutsNoPixelsAndWhatItMadeDrawsOnceItIsBack) {
    struct SRestore {
        ~SRestore() {
            GLC_SetDrawing(true);
            GLC_SetMode(false, true);
        }
    } restore;
    GR_Batch_Flush();
    GLC_SetMode(true, true);
    GLC_ClearLog();
    GLC_SetDrawing(false);
    CTexture* target = CTexture::CreateBlank(64, 32, 1, 0x02, 6);
    ASSERT_NE(target->framebuffer, 0xFFFFFFFFu);
    GR_Clear(kBlue, 7, 1.0f);
    Rect(100, 100, 228, 164, kRed);
    GR_Batch_Flush();
    EXPECT_GT(GLC_Count("glDrawArrays"), 0);
    EXPECT_GT(GLC_Count("glClear"), 0);
    GLC_SetDrawing(true);
    EXPECT_EQ(GraphicsGL_Pixel(130, 132), kBlack);
    EXPECT_EQ(GraphicsGL_Pixel(50, 50), kBlack);

    ASSERT_NO_FATAL_FAILURE(DrawSplitAndBack(target));
    EXPECT_EQ(GraphicsGL_Pixel(130, 132), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(200, 132), kGreen);
    CTexture::Free(target);
}

// Screen to bitmap: the corner is moved to (0, 0) at most and the size cut to the
// view's; the width stays as asked unless the view's right edge cuts it.
TEST_F(Pixels, AScreenGrabIsClippedToTheView) {
    Rect(0, 0, 10, 568, kRed);  // columns 0..9 red, the rest black
    GR_Batch_Flush();
    const int W = kTestDisplayWidth, H = kTestDisplayHeight;
    struct Case {
        const char* what;
        int x, y, w, h;
        int wantW, wantH;  // 0: none
        uint32_t firstPixel;
    } cases[] = {
        {"inside", 2, 3, 20, 4, 20, 4, kRed},
        {"left of the view", -10, 0, 20, 4, 20, 4, kRed},
        {"above the view", 12, -50, 5, 60, 5, 60, kBlack},
        {"crossing the right edge", W - 5, 0, 50, 2, 5, 2, kBlack},
        {"crossing the bottom", 0, H - 3, 4, 50, 4, 3, kRed},
        {"empty", 0, 0, 0, 5, 0, 0, 0},
        {"negative size", 0, 0, -4, 5, 0, 0, 0},
        {"right of the view", W, 0, 10, 10, 0, 0, 0},
        {"corner near 2^31", INT32_MAX - 1, INT32_MAX - 1, 10, 10, 0, 0, 0},
        {"size near 2^31", 0, 0, INT32_MAX, INT32_MAX, W, H, kRed},
        {"both far negative", INT32_MIN, INT32_MIN, INT32_MAX, 1, W, 1, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap* b = GR_ReadScreenToBitmap(c.x, c.y, c.w, c.h);
        if (c.wantW == 0) {
            EXPECT_EQ(b, nullptr);
            delete b;
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetWidth(), c.wantW);
        EXPECT_EQ(b->GetHeight(), c.wantH);
        ASSERT_NE(b->Pixels(), nullptr);
        uint32_t first = 0, lastRowFirst = 0;
        memcpy(&first, b->Pixels(), 4);
        memcpy(&lastRowFirst, b->Pixels() + size_t(c.wantH - 1) * size_t(b->GetPitch()), 4);
        EXPECT_EQ(first, c.firstPixel);
        EXPECT_EQ(lastRowFirst, c.firstPixel);
        delete b;
    }
}

// Targets set and reset around small stamps, with draws on the display between
// some of them, a read of a surface in the middle and a surface freed while it
// is the target: every pixel of both surfaces and of the display is the same
// whether framebuffer binds, view ports, scissor boxes and attribute arrays
// reach GL when asked or only when something draws or clears.
TEST_F(Pixels, StampsOnSurfacesLookTheSameWithBindsDeferredOrAtOnce) {
    auto readBack = [](bool lazy) {
        GLC_SetLazyFramebufferBinds(lazy);
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Clear(kBlack, 7, 1.0f);
        const int32_t a = GR_Surface_Create(64, 48, -1), b = GR_Surface_Create(32, 32, -1);
        const int32_t doomed = GR_Surface_Create(16, 16, -1);
        std::vector<uint32_t> pixels;
        for (int32_t s : {a, b}) {
            GR_Surface_SetTarget(0, s);
            GR_Clear(kBlue, 7, 1.0f);
            surface_reset_target_native();
        }
        for (int k = 0; k < 24; ++k) {
            const float x = float(k % 8) * 8, y = float(k / 8) * 8;
            GR_Surface_SetTarget(0, k % 5 == 4 ? b : a);
            Rect(x, y, x + 6, y + 6, k % 2 ? kRed : kGreen);
            surface_reset_target_native();
            if (k % 3 == 0) Rect(100 + x, 200 + y, 104 + x, 204 + y, kRed);
            if (k == 10) {
                TBitmap* mid = GR_Surface_ToBitmap(a, 0, 0, 8, 8);
                if (mid && mid->Pixels()) pixels.insert(pixels.end(), mid->Pixels(), mid->Pixels() + 8 * 8 * 4);
                delete mid;
                Rect(150, 150, 160, 160, kGreen);
                // A clear through a smaller view port of the display, while
                // the surfaces' view ports come and go around it.
                GR_SetViewPort(5, 5, 40, 30);
                GR_Clear(kGreen, 1, 1.0f);
                GR_SetViewPort(0, 0, kTestDisplayWidth, kTestDisplayHeight);
            }
            if (k == 15) {
                // Nested: b inside a, then the one freed while it is set.
                GR_Surface_SetTarget(0, a);
                GR_Surface_SetTarget(0, b);
                Rect(20, 20, 30, 30, kRed);
                surface_reset_target_native();
                Rect(40, 30, 50, 40, kRed);
                surface_reset_target_native();
                GR_Surface_SetTarget(0, doomed);
                Rect(0, 0, 8, 8, kRed);
                surface_reset_target_native();
                GR_Surface_Free(doomed, true);
                Rect(10, 300, 20, 310, kGreen);
            }
        }
        GR_Batch_Flush();
        for (int32_t s : {a, b}) {
            TBitmap* bitmap = GR_Surface_ToBitmap(s, 0, 0, GR_Surface_GetWidth(s), GR_Surface_GetHeight(s));
            EXPECT_TRUE(bitmap && bitmap->Pixels());
            if (bitmap && bitmap->Pixels())
                pixels.insert(pixels.end(), bitmap->Pixels(), bitmap->Pixels() + GR_Surface_GetWidth(s) * GR_Surface_GetHeight(s) * 4);
            delete bitmap;
        }
        for (int y = 190; y < 320; y += 3)
            for (int x = 0; x < 200; x += 3) pixels.push_back(GraphicsGL_Pixel(x, y));
        for (int y = 0; y < 48; y += 2)
            for (int x = 0; x < 56; x += 2) pixels.push_back(GraphicsGL_Pixel(x, y));
        GR_Surface_Free(a, true);
        GR_Surface_Free(b, true);
        GLC_SetLazyFramebufferBinds(true);
        return pixels;
    };
    const std::vector<uint32_t> atOnce = readBack(false), deferred = readBack(true);
    ASSERT_GT(atOnce.size(), 64u * 48u);
    EXPECT_EQ(deferred, atOnce);
    // The stamps did land: a green and a red one on the first surface, red on the display.
    EXPECT_NE(std::count(atOnce.begin(), atOnce.end(), kRed), 0);
}

// Half-transparent stamps, each inside its own target set and reset, with
// draws on the display between two of them, against the same stamps inside
// one set: the matrices a set brings back are the ones the program still
// holds from the stamp before, so they are sent only where a display draw came
// between, and every pixel of the surface and of the display is the same both
// ways.
TEST_F(Pixels, StampsSetOneByOneLookLikeStampsUnderOneTarget) {
    constexpr int kStamps = 20;
    auto stampAt = [](int k) {
        const float x = float((k * 7) % 56), y = float((k * 13) % 40);
        const uint32_t colour = (k % 3 == 0 ? kRed : k % 3 == 1 ? kGreen : kBlue) & 0x80FFFFFFu;
        Rect(x, y, x + 9, y + 9, colour);
    };
    auto displayAt = [](int k) { Rect(20 + float(k) * 6, 260, 24 + float(k) * 6, 270 + float(k), k % 2 ? kGreen : kRed); };
    auto readBack = [&](bool oneByOne, int* matrixUploads) {
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Clear(kBlack, 7, 1.0f);
        const int32_t s = GR_Surface_Create(64, 48, -1);
        GR_Surface_SetTarget(0, s);
        GR_Clear(0x40202020u, 7, 1.0f);
        surface_reset_target_native();
        GR_Batch_Flush();
        GLC_SetMode(true, true);
        GLC_ClearLog();
        if (oneByOne) {
            for (int k = 0; k < kStamps; ++k) {
                GR_Surface_SetTarget(0, s);
                stampAt(k);
                surface_reset_target_native();
                if (k == 9) displayAt(k);
            }
            for (int k = 0; k < kStamps; ++k)
                if (k != 9) displayAt(k);
        } else {
            GR_Surface_SetTarget(0, s);
            for (int k = 0; k < kStamps; ++k) stampAt(k);
            surface_reset_target_native();
            for (int k = 0; k < kStamps; ++k) displayAt(k);
        }
        GR_Batch_Flush();
        *matrixUploads = GLC_Count("glUniformMatrix4fv");
        GLC_SetMode(false, true);
        std::vector<uint32_t> pixels;
        TBitmap* bitmap = GR_Surface_ToBitmap(s, 0, 0, 64, 48);
        EXPECT_TRUE(bitmap && bitmap->Pixels());
        if (bitmap && bitmap->Pixels()) pixels.insert(pixels.end(), bitmap->Pixels(), bitmap->Pixels() + 64 * 48 * 4);
        delete bitmap;
        for (int y = 255; y < 295; ++y)
            for (int x = 15; x < 150; ++x) pixels.push_back(GraphicsGL_Pixel(x, y));
        GR_Surface_Free(s, true);
        return pixels;
    };
    int uploadsOneByOne = 0, uploadsTogether = 0;
    const std::vector<uint32_t> together = readBack(false, &uploadsTogether), oneByOne = readBack(true, &uploadsOneByOne);
    ASSERT_GT(together.size(), 64u * 48u * 4u);
    EXPECT_EQ(oneByOne, together);
    // The surface's, the display's at the middle, the surface's, the display's.
    EXPECT_LE(uploadsOneByOne, 4);
    // The stamps landed on the display too, in both colours.
    EXPECT_NE(std::count(together.end() - 40 * 135, together.end(), kRed), 0);
    EXPECT_NE(std::count(together.end() - 40 * 135, together.end(), kGreen), 0);
}

// A surface of many colours and alphas onto the display 1 : 1, unblended, as
// a textured draw and as the framebuffer copy that stands in for it: the same
// pixels, for a surface as large as the display and a small one placed inside
// it. Scaled, or under a view that does not map room to display pixels, the
// copy declines and leaves the drawing to the draw.
TEST_F(Pixels, ASurfaceCopiedToTheDisplayLooksAsDrawn) {
    struct Case {
        int w, h;
        float x, y;
    };
    for (const Case& c : {Case{kTestDisplayWidth, kTestDisplayHeight, 0, 0}, Case{100, 60, 30, 41}}) {
        SCOPED_TRACE(c.w);
        const int32_t s = GR_Surface_Create(c.w, c.h, -1);
        GR_Surface_SetTarget(0, s);
        g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
        uint32_t seed = 7;
        for (int k = 0; k < 300; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const float x = float(seed % uint32_t(c.w)), y = float((seed >> 12) % uint32_t(c.h));
            Rect(x, y, x + float(1 + (seed >> 20) % 40), y + float(1 + (seed >> 26) % 40), seed * 2654435761u);
        }
        surface_reset_target_native();
        GR_Batch_Flush();
        auto screen = [&] {
            TBitmap* b = GR_ReadScreenToBitmap(int(c.x), int(c.y), c.w, c.h);
            std::vector<uint8_t> bytes;
            if (b && b->Pixels()) bytes.assign(b->Pixels(), b->Pixels() + size_t(b->GetPitch()) * size_t(c.h));
            delete b;
            return bytes;
        };
        GR_Clear(kBlack, 7, 1.0f);
        GR_Surface_DrawStretched(s, 0xFFFFFF, c.x, c.y, float(c.w), float(c.h), 1.0f);
        GR_Batch_Flush();
        const std::vector<uint8_t> drawn = screen();
        GR_Clear(kBlack, 7, 1.0f);
        GR_Batch_Flush();
        EXPECT_FALSE(GR_Surface_CopyToDisplay(s, c.x, c.y, float(c.w) * 2, float(c.h) * 2));
        ASSERT_TRUE(GR_Surface_CopyToDisplay(s, c.x, c.y, float(c.w), float(c.h)));
        const std::vector<uint8_t> copied = screen();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(copied, drawn);
        GR_SetViewTransform(1, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        EXPECT_FALSE(GR_Surface_CopyToDisplay(s, c.x, c.y, float(c.w), float(c.h)));
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
        GR_Batch_Flush();
        GR_Surface_Free(s, true);
    }
}

// A surface cleared to transparent black and drawn over the display under a
// blend that keeps the destination for a zero source is left out: the display
// keeps its pixels and no batch is drawn. Whatever may have put something in
// since the clear (a draw, a pixel upload, a clear of only part of it or in
// another colour), or drawing it unblended, draws it as ever.
TEST_F(Pixels, AnEmptySurfaceDrawnOverTheDisplayChangesNothing) {
    constexpr int kW = 40, kH = 30, kX = 100, kY = 100;
    static const uint32_t kUpload[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    struct Case {
        const char* name;
        int blendMode;   // 0 normal, 1 add, 2 max, 3 subtract
        bool blending;
        void (*fill)(int32_t surface);  // with the surface as the target
        bool leftOut;
    };
    const auto clear = [](int32_t) { GR_Clear(0, 7, 1.0f); };
    const Case cases[] = {
        {"normal", 0, true, clear, true},
        {"add", 1, true, clear, true},
        {"max", 2, true, clear, true},
        {"subtract", 3, true, clear, true},
        {"unblended", 0, false, clear, false},
        {"drawn into", 0, true, [](int32_t) { GR_Clear(0, 7, 1.0f); Rect(5, 5, 20, 20, kGreen); }, false},
        {"red at alpha 0, subtracted", 3, true, [](int32_t) { GR_Clear(0x000000FFu, 7, 1.0f); }, false},
        {"cleared in part", 0, true,
         [](int32_t) {
             GR_Clear(kRed, 7, 1.0f);
             GR_SetViewPort(0, 0, 10, 10);
             GR_Clear(0, 7, 1.0f);
         },
         false},
        {"uploaded into", 0, true,
         [](int32_t s) {
             GR_Clear(0, 7, 1.0f);
             GR_Texture_UpdateRegion(kUpload, GR_Texture_GetGLObject(GR_Surface_GetTexture(s)), 12, 12, 2, 2);
         },
         false},
    };
    const auto region = [] {
        GR_Batch_Flush();
        TBitmap* b = GR_ReadScreenToBitmap(kX, kY, kW, kH);
        std::vector<uint8_t> bytes;
        if (b && b->Pixels()) bytes.assign(b->Pixels(), b->Pixels() + size_t(b->GetPitch()) * size_t(kH));
        delete b;
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t s = GR_Surface_Create(kW, kH, -1);
        ASSERT_TRUE(GR_Surface_SetTarget(0, s));
        c.fill(s);
        ASSERT_TRUE(surface_reset_target_native());
        // Something of every channel under the surface, alpha included.
        GR_Clear(kBlack, 7, 1.0f);
        Rect(kX, kY, kX + kW / 2, kY + kH, 0x80C08040u);
        Rect(kX + kW / 2, kY, kX + kW, kY + kH, 0xFF3366CCu);
        const std::vector<uint8_t> before = region();
        ASSERT_FALSE(before.empty());
        GR_SetBlendMode(c.blendMode);
        g_GPUState.SetRenderState(RS_BLENDENABLE, c.blending ? 1 : 0);
        const int batches = GR_BatchCount;
        GR_Surface_Draw(s, kX, kY);
        GR_Surface_DrawExt(s, 0xFFFFFF, kX, kY, 1, 1, 0, 1);
        const std::vector<uint8_t> after = region();
        if (c.leftOut) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(GR_BatchCount, batches);
        } else {
            EXPECT_NE(after, before);
        }
        GR_SetBlendMode(0);
        g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
        GR_Batch_Flush();
        GR_Surface_Free(s, true);
    }
}

// Inside a frame a clear of part of the display waits for what depends on it,
// and a copy of a surface over all of it drops it. Each case is drawn outside
// a frame (every call at once) and inside one, and the display read back
// after the frame ends: a copy over the whole cleared box, over part of it, a
// draw onto it, and nothing after it at all.
TEST_F(Pixels, APartClearOfTheDisplayInAFrameLooksAsAtOnce) {
    constexpr int kPortW = 200, kPortH = 300;
    const int32_t whole = GR_Surface_Create(kPortW, kPortH, -1), part = GR_Surface_Create(100, 60, -1);
    for (int32_t s : {whole, part}) {
        ASSERT_TRUE(GR_Surface_SetTarget(0, s));
        GR_Clear(kGreen, 7, 1.0f);
        Rect(4, 4, 30, 20, kBlue);
        ASSERT_TRUE(surface_reset_target_native());
    }
    struct Case {
        const char* name;
        void (*after)(int32_t whole, int32_t part);
    };
    const Case cases[] = {
        {"copy over all", [](int32_t w, int32_t) { EXPECT_TRUE(GR_Surface_CopyToDisplay(w, 0, 0, kPortW, kPortH)); }},
        {"copy over part", [](int32_t, int32_t p) { EXPECT_TRUE(GR_Surface_CopyToDisplay(p, 30, 40, 100, 60)); }},
        {"draw", [](int32_t, int32_t) { Rect(10, 10, 50, 50, kBlue); }},
        {"nothing", [](int32_t, int32_t) {}},
    };
    const auto display = [] {
        std::vector<uint32_t> pixels(size_t(kTestDisplayWidth) * kTestDisplayHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, TexturesM_CurrentFramebuffer());
        glReadPixels(0, 0, kTestDisplayWidth, kTestDisplayHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> seen[2];
        for (int inFrame = 0; inFrame < 2; ++inFrame) {
            GR_SetViewPort(0, 0, kTestDisplayWidth, kTestDisplayHeight);
            GR_Clear(kBlack, 7, 1.0f);
            GR_Batch_Flush();
            if (inFrame) GR_BeginFrame();
            GR_SetViewPort(0, 0, kPortW, kPortH);
            GR_SetViewTransform(0, 0, kPortW, kPortH, 0);
            GR_Clear(kRed, 1, 1.0f);
            GR_Batch_Flush();  // the clear's own state change applied, as the room draw's flush does
            c.after(whole, part);
            GR_Batch_Flush();
            if (inFrame) GR_EndFrame();
            seen[inFrame] = display();
            GR_SetViewPort(0, 0, kTestDisplayWidth, kTestDisplayHeight);
            GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        }
        EXPECT_EQ(seen[1], seen[0]);
        // The red of the clear shows where nothing covered it.
        EXPECT_EQ(seen[0][size_t(kTestDisplayHeight - 1 - 290) * kTestDisplayWidth + 190], std::string(c.name) == "copy over all" ? kGreen : kRed);
    }
    GR_Surface_Free(whole, true);
    GR_Surface_Free(part, true);
}

// Clears of a surface that already holds what they write, and composites of
// an empty one, are left out; every sequence below gives the same pixels on
// the surface and on the display as with nothing left out, and the clears
// that must be left out are. Each case starts with the surface s as the
// target, and may free or resize it.
TEST_F(Pixels, WorkLeftOutChangesNoPixel) {
    constexpr int kW = 40, kH = 30, kX = 60, kY = 80;
    static const uint32_t kUpload[4] = {kGreen, kGreen, kGreen, kGreen};
    struct Case {
        const char* name;
        void (*run)(int32_t& s);
        int clearsLeftOut;
    };
    const auto part = [](uint32_t colour) {
        GR_SetViewPort(0, 0, 10, 10);
        GR_Clear(colour, 7, 1.0f);
        GR_SetViewPort(0, 0, kW, kH);
    };
    static const auto sPart = part;
    const auto retarget = [](int32_t s) {
        ASSERT_TRUE(surface_reset_target_native());
        ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    };
    static const auto sRetarget = retarget;
    // Green over the whole surface by a direct GL caller, as a shell would draw.
    static const auto sDirectGreen = [] {
        GLC_ApplyPending();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
    };
    const Case cases[] = {
        {"cleared twice to one colour", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); GR_Clear(kRed, 7, 1.0f); }, 1},
        {"cleared to another colour", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); GR_Clear(kBlue, 7, 1.0f); }, 0},
        {"drawn into between", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); Rect(5, 5, 20, 20, kGreen); GR_Clear(kRed, 7, 1.0f); }, 0},
        {"drawn into, cleared, drawn into again",
         [](int32_t&) {
             GR_Clear(0, 7, 1.0f);
             Rect(5, 5, 20, 20, kGreen);
             GR_Clear(0, 7, 1.0f);
             GR_Clear(0, 7, 1.0f);
             Rect(22, 2, 30, 12, kBlue);
         },
         1},
        {"a part cleared in another colour", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); sPart(kBlue); GR_Clear(kRed, 7, 1.0f); }, 0},
        {"a part cleared in the same colour", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); sPart(kRed); }, 1},
        {"colour first, then depth and stencil", [](int32_t&) { GR_Clear(kRed, 1, 1.0f); GR_Clear(kRed, 7, 1.0f); GR_Clear(kRed, 7, 1.0f); }, 1},
        {"the display, which presenting may empty",
         [](int32_t&) {
             ASSERT_TRUE(surface_reset_target_native());
             GR_SetViewPort(0, 0, kTestDisplayWidth, kTestDisplayHeight);
             GR_Clear(kRed, 7, 1.0f);
             GR_Clear(kRed, 7, 1.0f);
         },
         0},
        {"all of it in the colour a part was cleared to",
         [](int32_t&) { GR_Clear(kRed, 7, 1.0f); sPart(kBlue); GR_Clear(kBlue, 7, 1.0f); }, 0},
        {"cleared while the colour mask keeps channels",
         [](int32_t&) {
             GR_Clear(kRed, 7, 1.0f);
             g_GPUState.SetRenderState(RS_COLORWRITEENABLE, 1);
             GR_Clear(kBlue, 7, 1.0f);
             GR_Clear(kBlue, 7, 1.0f);
             g_GPUState.SetRenderState(RS_COLORWRITEENABLE, 15);
         },
         1},
        {"cleared by a direct GL caller between", [](int32_t&) { GR_Clear(kRed, 7, 1.0f); sDirectGreen(); GR_Clear(kRed, 7, 1.0f); }, 0},
        {"empty, drawn into by a direct GL caller, composited",
         [](int32_t& s) {
             GR_Clear(0, 7, 1.0f);
             sDirectGreen();
             ASSERT_TRUE(surface_reset_target_native());
             GR_Surface_Draw(s, kX, kY);
         },
         0},
        {"another stencil value", [](int32_t&) { GR_Clear(kRed, 0, 7, 1.0f); GR_Clear(kRed, 1, 7, 1.0f); }, 0},
        {"uploaded into",
         [](int32_t& s) {
             GR_Clear(kRed, 7, 1.0f);
             GR_Texture_UpdateRegion(kUpload, GR_Texture_GetGLObject(GR_Surface_GetTexture(s)), 12, 12, 2, 2);
             GR_Clear(kRed, 7, 1.0f);
         },
         0},
        {"switched away while the batch holds its vertices",
         [](int32_t& s) {
             GR_Clear(kRed, 7, 1.0f);
             Rect(5, 5, 20, 20, kGreen);
             sRetarget(s);
             GR_Clear(kRed, 7, 1.0f);
         },
         0},
        {"switched to while the batch holds the display's vertices",
         [](int32_t& s) {
             GR_Clear(kRed, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             Rect(kX, kY, kX + 10, kY + 10, kGreen);
             ASSERT_TRUE(GR_Surface_SetTarget(0, s));
             GR_Clear(kRed, 7, 1.0f);
         },
         1},
        {"freed and made again",
         [](int32_t& s) {
             GR_Clear(kRed, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             GR_Surface_Free(s, true);
             s = GR_Surface_Create(kW, kH, -1);
             ASSERT_TRUE(GR_Surface_SetTarget(0, s));
             GR_Clear(kRed, 7, 1.0f);
         },
         0},
        {"freed between frames and made again at its names",
         [](int32_t& s) {
             GR_BeginFrame();
             GR_Clear(kRed, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             GR_EndFrame();
             GR_Surface_Free(s, true);
             GR_BeginFrame();
             s = GR_Surface_Create(kW, kH, -1);
             ASSERT_TRUE(GR_Surface_SetTarget(0, s));
             GR_Clear(kRed, 7, 1.0f);
             GR_EndFrame();
         },
         0},
        {"resized",
         [](int32_t& s) {
             GR_Clear(kRed, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             ASSERT_TRUE(GR_Surface_Resize(s, kW + 8, kH + 6));
             ASSERT_TRUE(GR_Surface_SetTarget(0, s));
             GR_SetViewPort(0, 0, kW + 8, kH + 6);
             GR_Clear(kRed, 7, 1.0f);
         },
         0},
        {"empty, freed, made again at its names, uploaded into and composited",
         [](int32_t& s) {
             GR_Clear(0, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             GR_Surface_Free(s, true);
             s = GR_Surface_Create(kW, kH, -1);
             GR_Texture_UpdateRegion(kUpload, GR_Texture_GetGLObject(GR_Surface_GetTexture(s)), 12, 12, 2, 2);
             GR_Surface_Draw(s, kX, kY);
         },
         0},
        {"empty, composited under two blends",
         [](int32_t& s) {
             GR_Clear(0, 7, 1.0f);
             ASSERT_TRUE(surface_reset_target_native());
             GR_SetBlendMode(1);
             GR_Surface_Draw(s, kX, kY);
             GR_SetBlendMode(0);
             g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
             GR_Surface_Draw(s, kX + 10, kY + 10);
             GR_Batch_Flush();
             g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
         },
         0},
    };
    // What the current target holds, w x h from its corner.
    const auto read = [](int w, int h) {
        GR_Batch_Flush();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        GLC_ApplyPending();
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const bool logging = GLC_Logging(), passing = GLC_PassThrough();
    GLC_SetMode(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> surface[2], display[2];
        int clears[2] = {};
        for (int leaveOut = 0; leaveOut < 2; ++leaveOut) {
            TexturesM_LeaveOutUnchanging = leaveOut != 0;
            GR_Clear(kBlack, 7, 1.0f);
            Rect(kX, kY, kX + kW, kY + kH, 0x80C08040u);
            int32_t s = GR_Surface_Create(kW, kH, -1);
            ASSERT_TRUE(GR_Surface_SetTarget(0, s));
            GR_SetViewPort(0, 0, kW, kH);
            GR_SetViewTransform(0, 0, kW, kH, 0);
            GLC_ClearLog();
            c.run(s);
            GR_Batch_Flush();
            clears[leaveOut] = GLC_Count("glClear");
            if (GR_Surface_GetTarget() != s) {
                while (GR_Surface_StackDepth() > 0) surface_reset_target_native();
                ASSERT_TRUE(GR_Surface_SetTarget(0, s));
            }
            surface[leaveOut] = read(GR_Surface_GetWidth(s), GR_Surface_GetHeight(s));
            ASSERT_TRUE(surface_reset_target_native());
            display[leaveOut] = read(kTestDisplayWidth, kTestDisplayHeight);
            GR_Surface_Free(s, true);
            GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        }
        EXPECT_EQ(surface[1], surface[0]);
        EXPECT_EQ(display[1], display[0]);
        EXPECT_EQ(clears[0] - clears[1], c.clearsLeftOut);
    }
    TexturesM_LeaveOutUnchanging = true;
    GLC_SetMode(logging, passing);
}
