// Backgrounds made from nothing (colour and gradient images), single-decoder
// loads, and what each drawing operation hands to the graphics layer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ArchiveFixture.h"
#include "Background/Background_Class.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "ImageFixture.h"

namespace {
uint32_t Red(uint32_t pixel) { return pixel & 0xFF; }

struct MaxTextureSize {
    // Read before the constructor body overwrites the limit, because default member initialisers
    // run first; the destructor then puts back the value from before the test, even when an
    // assertion leaves the scope early.
    int saved = GR_Caps.maxTextureSize;
    explicit MaxTextureSize(int size) { GR_Caps.maxTextureSize = size; }
    ~MaxTextureSize() { GR_Caps.maxTextureSize = saved; }
};

// The drawing test reads what each operation handed to the graphics layer,
// with the recorder on for its length only.
struct DrawRecording {
    // Like MaxTextureSize, the flag is saved before the constructor turns it on, so the recorder
    // ends up as it was found whatever the test outcome.
    bool saved = g_GRDrawLogOn;
    DrawRecording() { g_GRDrawLogOn = true; }
    ~DrawRecording() { g_GRDrawLogOn = saved; }
};
}  // namespace

TEST(BackgroundGradient, KindsShadeFromColourOneTowardsColourTwo) {
    struct Case {
        const char* what;
        int width, height, kind;
        std::vector<uint32_t> reds;  // red channel of every pixel, row after row
    };
    // The horizontal case traced: each pixel is 255 * x / w, so width 4 gives 0, 63.75, 127.5 and
    // 191.25, stored as 0, 64, 128 and 191; the doubled kinds peak in the middle, and width 5
    // gives 255 * 2 / 5 = 102 and 255 * 4 / 5 = 204.
    const std::vector<Case> cases = {
        // x / w: the far edge never reaches colour 2; 127.5 rounds to even.
        {"horizontal", 4, 1, 0, {0, 64, 128, 191}},
        {"vertical", 1, 4, 1, {0, 64, 128, 191}},
        {"rectangle", 4, 4, 2, {0, 0, 0, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 0, 0, 0}},
        {"double horizontal", 5, 1, 4, {0, 102, 204, 102, 0}},
        {"double vertical", 1, 5, 5, {0, 102, 204, 102, 0}},
        {"unknown kind", 2, 1, 9, {0, 0}},
    };
    for (const Case& c : cases) {
        // The caller owns the returned bitmap and deletes it once its pixels are checked.
        CBitmap32* b = GR_Bitmap32_CreateGradient(c.width, c.height, 0x000000, 0x0000FF, c.kind);
        ASSERT_EQ(b->pixels.size(), c.reds.size()) << c.what;
        for (size_t i = 0; i < c.reds.size(); ++i) {
            EXPECT_EQ(Red(b->pixels[i]), c.reds[i]) << c.what << " pixel " << i;
            // The top byte is alpha, and the colours go in as 0xBBGGRR, which is why colour 2 of
            // 0x0000FF shows up in Red.
            EXPECT_EQ(b->pixels[i] >> 24, 0xFFu) << c.what << ": every pixel is opaque";
        }
        delete b;
    }
}

TEST(BackgroundGradient, ChannelsMixApartAndEllipseRingsGrowInwards) {
    // Each channel goes its own way: blue falls while green rises.
    CBitmap32* h = GR_Bitmap32_CreateGradient(2, 1, 0xFF0000, 0x00FF00, 0);
    EXPECT_EQ(h->pixels[0], 0xFFFF0000u);
    // Blue goes 255 to 127.5 and green 0 to 127.5; both round to 0x80, giving 0xFF808000.
    EXPECT_EQ(h->pixels[1], 0xFF808000u);  // halfway: 127.5 rounds to 128 in blue and green
    delete h;
    CBitmap32* e = GR_Bitmap32_CreateGradient(9, 9, 0x000000, 0x0000FF, 3);
    EXPECT_EQ(Red(e->pixels[0]), 0u);  // corners keep colour 1
    // The centre of a 9 x 9 ellipse lies in ring l = 3, so its red is 255 * 6 / 9 = 170.
    EXPECT_EQ(Red(e->pixels[4 * 9 + 4]), uint32_t(lrint(255.0 * 6 / 9)));  // centre: the innermost ring, l = 3
    // On the middle row, column 1 lies in an outer ring and column 3 nearer the centre, so red
    // must rise inwards.
    EXPECT_LT(Red(e->pixels[4 * 9 + 1]), Red(e->pixels[4 * 9 + 3]));
    delete e;
    // Zero and negative sizes still yield a 1 x 1 bitmap, and it stays opaque black even though
    // both colours are white.
    CBitmap32* none = GR_Bitmap32_CreateGradient(0, -3, 0xFFFFFF, 0xFFFFFF, 0);
    EXPECT_EQ(none->width, 1);
    EXPECT_EQ(none->height, 1);
    EXPECT_EQ(none->pixels[0], 0xFF000000u);  // nothing drawn: black
    delete none;
}

TEST(BackgroundGradient, GradientBackgroundOwnsItsImage) {
    CBackground b;
    b.m_tileWidth = 16;
    // The tile width set beforehand is cleared by the call, and the image becomes both the bitmap
    // and a texture with a page entry the background owns.
    b.CreateGradient(8, 2, 0x000000, 0xFFFFFF, 0, true);
    EXPECT_EQ(b.GetWidth(), 8);
    EXPECT_EQ(b.GetHeight(), 2);
    EXPECT_FALSE(b.GetTransparent());
    EXPECT_TRUE(b.GetPreload());
    EXPECT_EQ(b.m_tileWidth, 0);
    ASSERT_NE(b.m_bitmap, nullptr);
    const std::vector<uint32_t> pixels = TexturePixels(b.m_texture);
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels, b.m_bitmap->pixels);
    // Pixel 4 is x = 4 of an 8-wide row: 255 * 4 / 8 = 127.5, stored as 0x80 in every channel.
    EXPECT_EQ(pixels[4] & 0xFFFFFF, 0x808080u);
    const STexturePageEntry* e = TPE_Get(b.m_pageEntry);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(b.m_ownPageEntry);
    EXPECT_EQ(e->tp, b.m_texture);
    EXPECT_EQ(e->cropW, 8);
    EXPECT_EQ(e->oh, 2);
}

TEST(BackgroundGradient, OversizedImagesAreClampedNotAllocated) {
    // A script asking for a colour or gradient image beyond the texture limit
    // gets one of the largest size instead of an allocation that cannot succeed.
    MaxTextureSize limit(64);
    struct Case {
        const char* what;
        void (*make)(CBackground&);
    };
    // Each case oversizes one side: the colour image its width, the vertical gradient its height.
    const Case cases[] = {
        {"colour", [](CBackground& b) { b.CreateColour(1 << 30, 10, 0x00FF00, false); }},
        {"gradient", [](CBackground& b) { b.CreateGradient(10, 1 << 30, 0, 0xFFFFFF, 1, false); }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        CBackground b;
        c.make(b);
        EXPECT_TRUE(log.Contains("exceeds maximum texture size of 64")) << c.what;
        EXPECT_LE(b.GetWidth(), 64) << c.what;
        EXPECT_LE(b.GetHeight(), 64) << c.what;
        ASSERT_NE(b.m_bitmap, nullptr);
        EXPECT_EQ(b.m_bitmap->width, b.GetWidth()) << c.what;
        EXPECT_EQ(b.m_bitmap->height, b.GetHeight()) << c.what;
    }
}

TEST(BackgroundLoad, EachDecoderFailsWithoutTouchingTheImage) {
    CBackground b;
    b.CreateColour(3, 3, 0x0000FF, false);
    const int texture = b.m_texture;
    // The length is given explicitly so the string does not depend on where a terminator would
    // fall.
    const std::string junkPng("\x89PNG-not-an-image", 17);
    // The length 4 must be passed because the data holds a NUL byte, and a plain C-string
    // constructor would stop before it.
    const std::string junkJpeg("\xFF\xD8\xFF\x00", 4);
    EXPECT_EQ(b.LoadFromPNG(reinterpret_cast<const uint8_t*>(junkPng.data()), junkPng.size(), false, false, false, true), 0);
    EXPECT_EQ(b.LoadFromJPEG(reinterpret_cast<const uint8_t*>(junkJpeg.data()), junkJpeg.size(), false, false, false, true), 0);
    // Only a GIF signature with no image data behind it.
    EXPECT_EQ(b.LoadFromGIF(reinterpret_cast<const uint8_t*>("GIF89a"), 6, false, false, false, true), 0);
    EXPECT_EQ(b.GetWidth(), 3);
    // After three failed decodes the width, the texture id and the texture itself are all still
    // those of the 3 x 3 colour image.
    EXPECT_EQ(b.m_texture, texture);
    EXPECT_TRUE(GR_Texture_Exists(texture));
    const std::string image = MakeTestImage(2, 1, {0xFF0000FFu, 0xFF00FF00u});
    // A valid PNG returns 1 and replaces the image, so the width becomes 2.
    EXPECT_EQ(b.LoadFromPNG(reinterpret_cast<const uint8_t*>(image.data()), image.size(), false, false, true, true), 1);
    EXPECT_EQ(b.GetWidth(), 2);
}

TEST(BackgroundDraw, EachOperationDrawsFromItsEntryWithDegreesTurnedToRadians) {
    const DrawRecording recording;
    CBackground b;
    b.CreateColour(4, 2, 0x0000FF, false);
    struct Case {
        const char* call;
        int (*draw)(const CBackground&);
        std::vector<float> args;
        std::vector<uint32_t> colours;
    };
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so the recorded angle has to come
    // out as 90 times this factor, about 1.5708.
    const float rad = 90.0f * 0.017453294f;
    const std::vector<Case> cases = {
        {"GR_TPE_Draw", [](const CBackground& g) { return g.DrawExt(0x123456, 5, 6, 2, 3, 90, 0.5f); }, {0, 0, 5, 6, 2, 3, rad, 0.5f}, {0x123456}},
        {"GR_TPE_DrawPart", [](const CBackground& g) { return g.DrawPart(0x654321, 1, 0, 2, 2, 7, 8, 1, 1, 0.25f); },
         {1, 0, 2, 2, 7, 8, 1, 1, 0, 0.25f}, {0x654321}},
        {"GR_TPE_DrawGeneral", [](const CBackground& g) { return g.DrawGeneral(1, 2, 3, 4, 0, 0, 4, 2, 9, 10, 1, 1, 90, 1); },
         {0, 0, 4, 2, 9, 10, 1, 1, rad, 1}, {1, 2, 3, 4}},
        {"GR_TPE_DrawTiled", [](const CBackground& g) { return g.DrawTiled(true, false, 0xFFFFFF, 3, 4, 1, 1, 0, 0, 100, 50, 1); },
         {3, 4, 1, 1, 0, 0, 100, 50, 1}, {0xFFFFFF}},
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        ASSERT_EQ(c.draw(b), 1) << c.call;
        // Each operation must produce exactly one call to the graphics layer.
        ASSERT_EQ(g_GRDrawLog.size(), 1u) << c.call;
        const SGRDrawRecord& r = g_GRDrawLog[0];
        EXPECT_STREQ(r.call, c.call);
        EXPECT_EQ(r.entry, b.m_pageEntry) << c.call;
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_FLOAT_EQ(r.args[i], c.args[i]) << c.call << " argument " << i;
        // Cases with a single colour expect it at all four corners; DrawGeneral passes four
        // separate corner colours.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.colours[i], c.colours[c.colours.size() == 4 ? i : 0]) << c.call << " corner " << i;
    }
    // Without a page entry the same operations draw the texture itself.
    TPE_Free(b.m_pageEntry);
    // The handle is reset and ownership dropped after the entry is freed, so the background is
    // left with no page entry at all.
    b.m_pageEntry = TPE{};
    b.m_ownPageEntry = false;
    GR_DrawLog_Reset();
    EXPECT_EQ(b.DrawExt(0xFFFFFF, 0, 0, 1, 1, 0, 1), 1);
    // at() throws on an empty log instead of reading past it.
    EXPECT_STREQ(g_GRDrawLog.at(0).call, "GR_Texture_Draw");
    EXPECT_EQ(g_GRDrawLog.at(0).texture, b.m_texture);
}
