// What the runner draws of its own on a real GL ES 2 device (the shared
// headless llvmpipe context): the splash, each default font, a sprite and a
// rotated sprite part. Pixels are sampled inside flat areas.
#include <gtest/gtest.h>

#include <vector>

#include "ArchiveWriter.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Splash.h"
#include "Font/Font_Class.h"
#include "Font/Font_Default.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "Sprite/Sprite_Class.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

class BuiltinPixels : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        // A fallback font an earlier test made may draw from a texture freed since.
        GR_Text_Shutdown();
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Clear(kBlack, 7, 1.0f);
    }
    void TearDown() override {
        GR_Text_Shutdown();
        g_ArchiveGeneration2 = false;
        g_GRDrawLogOn = false;
    }
};

// Where a texel of a glyph lands when a font draws the glyph alone with its
// pen at (x, y) at its own scale s: the quad spans the image and its one-pixel
// border (widened by the texel inset on every side).
struct STexelProbe {
    int texelX, texelY;  // on the sheet
    int screenX, screenY;
};
STexelProbe Probe(const CFont& font, const SFontGlyph& g, float x, float y, int tx, int ty) {
    const float b = font.m_texelInset, s = font.m_xScale;
    const float left = (x - 1.0f) + s * float(g.offset) - b, top = (y - 1.0f) - b;
    const float kx = (s * float(g.width + 2) + 2 * b) / (float(g.width + 2) + 2 * b);
    const float ky = (s * float(g.height + 2) + 2 * b) / (float(g.height + 2) + 2 * b);
    const float sx = left + (float(tx) + 0.5f - (float(g.x) - 1.0f - b)) * kx;
    const float sy = top + (float(ty) + 0.5f - (float(g.y) - 1.0f - b)) * ky;
    return STexelProbe{tx, ty, int(sx), int(sy)};
}

// An opaque and a clear texel of a glyph's image on a sheet of 256-pixel rows.
bool FindTexels(const uint32_t* sheet, const SFontGlyph& g, STexelProbe& ink, STexelProbe& clear) {
    bool haveInk = false, haveClear = false;
    for (int ty = g.y + 1; ty < g.y + g.height - 1; ++ty)
        for (int tx = g.x + 1; tx < g.x + g.width - 1; ++tx) {
            const uint32_t a = sheet[ty * 256 + tx] >> 24;
            if (a == 255 && !haveInk) ink = STexelProbe{tx, ty, 0, 0}, haveInk = true;
            if (a == 0 && !haveClear) clear = STexelProbe{tx, ty, 0, 0}, haveClear = true;
        }
    return haveInk && haveClear;
}

// Draws "H" alone in green at six times the font's size and samples one inked
// and one clear texel of it.
void ExpectGlyphDrawn(CFont* font, const uint32_t* sheet) {
    ASSERT_NE(font, nullptr);
    const SFontGlyph* g = font->FindGlyph('H');
    ASSERT_NE(g, nullptr);
    STexelProbe ink{}, clear{};
    ASSERT_TRUE(FindTexels(sheet, *g, ink, clear));
    font->m_xScale = font->m_yScale = 6.0f;
    const uint32_t text[] = {'H', 0};
    font->Draw_String(text, 0x00FF00, 40, 60, 1.0f);
    GR_Batch_Flush();
    const STexelProbe i = Probe(*font, *g, 40, 60, ink.texelX, ink.texelY);
    const STexelProbe c = Probe(*font, *g, 40, 60, clear.texelX, clear.texelY);
    EXPECT_EQ(GraphicsGL_Pixel(i.screenX, i.screenY), kGreen) << "inked texel " << ink.texelX << "," << ink.texelY;
    EXPECT_EQ(GraphicsGL_Pixel(c.screenX, c.screenY), kBlack) << "clear texel " << clear.texelX << "," << clear.texelY;
    EXPECT_EQ(GraphicsGL_Pixel(300, 500), kBlack);
    font->m_xScale = font->m_yScale = 1.0f;
}

// True when the textured-quad routines put vertices into the batch (the
// stand-in table only records the calls).
bool QuadsReachTheBatch(const CSprite& sprite) {
    g_GRDrawLogOn = true;
    GR_DrawLog_Reset();
    sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    GR_Batch_Flush();
    bool drawn = false;
    for (const SGRDrawRecord& c : g_GRDrawLog) drawn |= c.call == std::string("GR_Batch_Flush") && !c.vertices.empty();
    g_GRDrawLogOn = false;
    GR_Clear(kBlack, 7, 1.0f);
    return drawn;
}

// Two 16 x 16 frames on one page: frame 0 blue; frame 1 red above, green below.
struct PageSprite {
    CBitmap32* sheet = GR_Bitmap32_Create(32, 16);
    int page = -1;
    CSprite sprite;
    PageSprite() {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) sheet->pixels[size_t(y) * 32 + size_t(x)] = x < 16 ? kBlue : y < 8 ? kRed : kGreen;
        page = GR_Texture_CreateFromBitmap(sheet);
        sprite.m_width = sprite.m_height = 16;
        sprite.m_xOrigin = sprite.m_yOrigin = 8;
        sprite.m_numFrames = 2;
        for (int16_t i = 0; i < 2; ++i) sprite.m_frames.push_back(TPE_CreateOwn(STexturePageEntry{int16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)}));
        sprite.m_ownEntries = true;
        sprite.m_radius = sprite.ComputeRadius();
        GR_ViewBounds = SViewBounds{0, 0, kTestDisplayWidth, kTestDisplayHeight};
        GR_ViewBoundsStale = false;
    }
    ~PageSprite() {
        sprite.Clear();
        GR_Texture_Free(page);
        delete sheet;
    }
};

}  // namespace

TEST_F(BuiltinPixels, TheSplashFillsTheDisplayTopRowFirst) {
    // Quadrants: red top-left, blue top-right, green bottom-left, white bottom-right.
    std::vector<uint32_t> image(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) image[size_t(y) * 40 + size_t(x)] = y < 10 ? (x < 20 ? kRed : kBlue) : (x < 20 ? kGreen : kWhite);
    const std::vector<uint8_t> png = vntools::EncodePNG(40, 20, image);
    DrawSplashScreen(png.data(), png.size());
    EXPECT_EQ(Splash_State().draws, 1);
    EXPECT_EQ(GraphicsGL_Pixel(80, 142), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(240, 142), kBlue);
    EXPECT_EQ(GraphicsGL_Pixel(80, 426), kGreen);
    EXPECT_EQ(GraphicsGL_Pixel(240, 426), kWhite);
    FreeSplash(nullptr);
}

TEST_F(BuiltinPixels, TheLegacyDefaultFontDrawsItsSheet) {
    g_ArchiveGeneration2 = false;
    ExpectGlyphDrawn(GR_Text_SelectFont(), g_DebugFontImage);
}

TEST_F(BuiltinPixels, TheNewerDefaultFontDrawsItsPNG) {
    g_ArchiveGeneration2 = true;
    int w = 0, h = 0;
    uint32_t* sheet = LoadPNGToBitmap32(g_DefaultFontRecord.png, size_t(g_DefaultFontRecord.pngSize), &w, &h, 0);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(w, 256);
    ExpectGlyphDrawn(GR_Text_SelectFont(), sheet);
    FreeLoadedPNG(sheet);
}

TEST_F(BuiltinPixels, ASpriteFrameScaled) {
    PageSprite s;
    if (!QuadsReachTheBatch(s.sprite)) GTEST_SKIP() << "the texture-page quads are not drawn by this build's table";
    // Frame 1 at four times its size around (100, 100): 68..132 on both axes.
    s.sprite.Draw(0xFFFFFF, 1, 100, 100, 4, 4, 0, 1);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(80, 80), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(120, 120), kGreen);
    EXPECT_EQ(GraphicsGL_Pixel(140, 100), kBlack);
    EXPECT_EQ(GraphicsGL_Pixel(100, 60), kBlack);
}

TEST_F(BuiltinPixels, ARotatedSpritePart) {
    PageSprite s;
    if (!QuadsReachTheBatch(s.sprite)) GTEST_SKIP() << "the texture-page quads are not drawn by this build's table";
    // Frame 1 at twice its size turned a quarter counter-clockwise about its
    // top-left corner at (200, 300): its top (red) runs from x 200 to 216, its
    // bottom (green) from 216 to 232, both from y 268 up to 300.
    s.sprite.DrawGeneral(1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 16, 16, 200, 300, 2, 2, 90, 1);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(208, 284), kRed);
    EXPECT_EQ(GraphicsGL_Pixel(224, 284), kGreen);
    EXPECT_EQ(GraphicsGL_Pixel(216, 310), kBlack);
    EXPECT_EQ(GraphicsGL_Pixel(240, 284), kBlack);
}
