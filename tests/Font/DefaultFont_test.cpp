// The two built-in default fonts: the debug font sheet shared by the legacy
// default font and the debug overlay, and the default font record of newer
// archives with its PNG.
#include <gtest/gtest.h>

#include <vector>

#include "Font/Font_Class.h"
#include "Font/Font_Default.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"

namespace {

struct SCell {
    int x, y, w, h;
};
SCell LegacyCell(int character) {
    const uint8_t* r = g_DebugFontGlyphs + 4 * (character - kDebugFontFirst);
    return SCell{r[0], r[1], r[2], r[3]};
}
SCell OverlayCell(int code) {
    const uint8_t* r = g_DebugOverlayMetrics + 4 * code;
    return SCell{r[0], r[1], r[2], r[3]};
}

int Alpha(const uint32_t* sheet, int x, int y) { return int(sheet[y * 256 + x] >> 24); }

// Every cell lies on the sheet, keeps a clear pixel all round (the fonts draw
// one pixel of border around each glyph), and holds some ink.
void ExpectCellsClean(const uint32_t* sheet, const std::vector<SCell>& cells, const char* what) {
    for (size_t i = 0; i < cells.size(); ++i) {
        const SCell& c = cells[i];
        SCOPED_TRACE(testing::Message() << what << " cell " << i << " at " << c.x << "," << c.y);
        ASSERT_TRUE(c.x >= 1 && c.y >= 1 && c.x + c.w <= 255 && c.y + c.h <= 127);
        int ink = 0;
        for (int y = c.y - 1; y <= c.y + c.h; ++y)
            for (int x = c.x - 1; x <= c.x + c.w; ++x) {
                const bool border = x < c.x || y < c.y || x >= c.x + c.w || y >= c.y + c.h;
                if (border) EXPECT_EQ(Alpha(sheet, x, y), 0) << x << "," << y;
                else ink += Alpha(sheet, x, y) > 0;
            }
        EXPECT_GT(ink, 0);
    }
}

}  // namespace

TEST(DefaultFonts, TheDebugSheetServesTheLegacyFontAndTheOverlay) {
    // The places callers rely on: the legacy font's first rows and the
    // overlay's space, "0" and "A".
    const struct {
        SCell got, want;
    } fixed[] = {
        {LegacyCell(32), {255, 2, 7, 13}}, {LegacyCell(33), {7, 2, 7, 13}},  {LegacyCell(34), {16, 2, 7, 13}},
        {LegacyCell(35), {24, 2, 12, 13}}, {OverlayCell(32), {0, 32, 13, 13}}, {OverlayCell(48), {1, 48, 11, 15}},
        {OverlayCell(65), {11, 65, 9, 14}},
    };
    for (const auto& f : fixed) {
        EXPECT_EQ(f.got.x, f.want.x);
        EXPECT_EQ(f.got.y, f.want.y);
        EXPECT_EQ(f.got.w, f.want.w);
        EXPECT_EQ(f.got.h, f.want.h);
    }
    std::vector<SCell> legacy, overlay;
    int tallest = 0;
    for (int c = 33; c <= kDebugFontLast; ++c) legacy.push_back(LegacyCell(c));
    for (int c = kDebugFontFirst; c <= kDebugFontLast; ++c) tallest = std::max(tallest, LegacyCell(c).h);
    EXPECT_EQ(tallest, 15) << "the legacy font's line height";
    ExpectCellsClean(g_DebugFontImage, legacy, "legacy");
    for (int c = 33; c < 127; ++c) overlay.push_back(OverlayCell(c));
    ExpectCellsClean(g_DebugFontImage, overlay, "overlay");
    // No two legacy cells share a pixel.
    for (size_t i = 0; i < legacy.size(); ++i)
        for (size_t j = i + 1; j < legacy.size(); ++j) {
            const SCell &a = legacy[i], &b = legacy[j];
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) << i + 33 << " and " << j + 33;
        }
    // The legacy font built on the sheet: one advance per character, line height 15.
    const int texture = GR_Texture_CreateFromBitmap(nullptr);
    CFont font;
    font.ConstructDefault(g_DebugFontGlyphs, kDebugFontFirst, kDebugFontLast, texture);
    EXPECT_EQ(font.GlyphCount(), 105);
    EXPECT_EQ(font.TextHeight(), 15);
    const uint32_t text[] = {'a', '#', 'Z', 0};
    EXPECT_EQ(font.TextWidth(text), 7 + 12 + 7);
}

TEST(DefaultFonts, TheNewerRecordHoldsNinetySixMonospacedGlyphs) {
    const SDefaultFontRecord& r = g_DefaultFontRecord;
    EXPECT_STREQ(r.resourceName, "builtin");
    EXPECT_EQ(r.size, 11);
    EXPECT_EQ(r.bold, 1);
    EXPECT_EQ(r.italic, 0);
    EXPECT_EQ(r.range, 0x03010020u);
    EXPECT_EQ(r.last, 127);
    EXPECT_EQ(r.kerningPairCount, 0);
    ASSERT_EQ(r.glyphCount, 96);
    int w = 0, h = 0;
    uint32_t* sheet = LoadPNGToBitmap32(r.png, size_t(r.pngSize), &w, &h, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    int tallest = 0;
    std::vector<SCell> inked;
    for (int i = 0; i < 96; ++i) {
        const SFontGlyph& g = r.glyphs[i].glyph;
        SCOPED_TRACE(int(g.character));
        EXPECT_EQ(g.character, 32 + i);
        EXPECT_EQ(g.shift, 9);
        EXPECT_TRUE(g.offset >= 0 && g.offset <= 4) << g.offset;
        EXPECT_EQ(g.kerningCount, 0);
        tallest = std::max(tallest, int(g.height));
        if (g.character > 32 && g.character < 127) inked.push_back(SCell{g.x, g.y, g.width, g.height});
    }
    EXPECT_EQ(tallest, 21);
    ExpectCellsClean(sheet, inked, "newer");
    FreeLoadedPNG(sheet);
    // Built into a font: line height 21, nine pixels a character.
    CFont font;
    font.ConstructDefaultFromPNG(r);
    EXPECT_EQ(font.GlyphCount(), 96);
    EXPECT_EQ(font.TextHeight(), 21);
    EXPECT_EQ(font.m_textureWidth, 256);
    const uint32_t text[] = {'a', '#', 'Z', 0};
    EXPECT_EQ(font.TextWidth(text), 27);
}
