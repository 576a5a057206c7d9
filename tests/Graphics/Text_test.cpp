// Text layout: line splitting (breaks, the legacy '#', wrapping), alignment
// state and the block measures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Devize/Devize_Header.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Text.h"
#include "GraphicsFixture.h"
#include "IO/iPad/LoadSave.h"

namespace {

std::vector<std::u32string> Lines(const char* text, int width = -1) {
    TStringList list;
    GR_Text_SplitLines(text, width, &list);
    std::vector<std::u32string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(reinterpret_cast<const char32_t*>(list.Line(i)));
    return out;
}

struct GenerationReset {
    ~GenerationReset() { g_ArchiveGeneration2 = false; }
};

// A monospaced TrueType font selected for drawing; skipped without the font package.
class MonoFont : public testing::Test {
protected:
    void SetUp() override {
        struct stat st;
        if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &st) != 0) GTEST_SKIP() << "needs fonts-dejavu-core";
        LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
        // Graphics start-up empties the texture table: it comes before the font's texture.
        GraphicsLog_Start();
        Font_Init();
        font = Font_Add("DejaVuSansMono.ttf", false, false, 32, 127, 12);
        ASSERT_TRUE(Font_Exists(font));
        GR_Text_SetFont(font);
        ASSERT_NE(GR_Text_SelectFont(), nullptr);  // wrapping measures with the draw font
        advance = Font_Get(font)->GetGlyphShift('a');
        ASSERT_GT(advance, 0);
    }
    void TearDown() override {
        GR_Text_ResetState();
        Font_FreeAll();
    }
    int font = -1;
    int advance = 0;
};

}  // namespace

TEST(TextSplit, LineBreaksAndTheLegacyHash) {
    GenerationReset reset;
    struct Case {
        const char* text;
        bool newer;
        std::vector<std::u32string> lines;
    } cases[] = {
        {"a\nb", false, {U"a", U"b"}},
        {"a\r\nb", false, {U"a", U"b"}},
        {"a\n\nb", false, {U"a", U"", U"b"}},
        {"a\r\n\nb", false, {U"a", U"b"}},
        {"a#b", false, {U"a", U"b"}},
        {"a\\#b", false, {U"a#b"}},
        {"a#b", true, {U"a#b"}},
        {"", false, {}},
        {"\xC3\xA9t\xC3\xA9", true, {U"\u00E9t\u00E9"}},
    };
    for (const Case& c : cases) {
        g_ArchiveGeneration2 = c.newer;
        EXPECT_EQ(Lines(c.text), c.lines) << c.text;
    }
    TStringList list;
    GR_Text_SplitLines(nullptr, -1, &list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TextSplit, AWrapWidthOfZeroGivesNoLines) {
    // The measure makes the fallback font and its texture, given back after:
    // a later test never draws with a texture made before its device came up.
    EXPECT_TRUE(Lines("abc def", 0).empty());
    EXPECT_EQ(GR_Text_Height("abc", -1, 0), 0);
    GR_Text_Shutdown();
}

TEST(TextState, AlignmentsOutsideTheRangeBecomeZero) {
    for (int v : {0, 1, 2, 3, -1}) {
        GR_Text_SetHAlign(v);
        GR_Text_SetVAlign(v);
        EXPECT_EQ(GR_Text_GetHAlign(), v >= 0 && v <= 2 ? v : 0);
        EXPECT_EQ(GR_Text_GetVAlign(), v >= 0 && v <= 2 ? v : 0);
    }
    GR_Text_SetFont(12345);
    EXPECT_EQ(GR_Text_GetFont(), -1);
}

TEST_F(MonoFont, WrappingBreaksAtSpacesAndKeepsLongWordsWhole) {
    // Room for "abc " only: the space is dropped from the first line.
    EXPECT_EQ(Lines("abc def", 4 * advance), (std::vector<std::u32string>{U"abc", U"def"}));
    // A word wider than the width is a line of its own.
    EXPECT_EQ(Lines("abcdefgh ij", 3 * advance), (std::vector<std::u32string>{U"abcdefgh", U"ij"}));
    // With wrapping a carriage return is an ordinary character.
    EXPECT_EQ(Lines("a\rb", 100 * advance).size(), 1u);
    EXPECT_EQ(Lines("ab\ncd", 100 * advance), (std::vector<std::u32string>{U"ab", U"cd"}));
}

TEST_F(MonoFont, BlockMeasures) {
    const int lineHeight = Font_Get(font)->TextHeight();
    EXPECT_EQ(GR_Text_Width("ab\nabcd", -1, -1), 4 * advance);
    EXPECT_EQ(GR_Text_Height("a\nb\nc", -1, -1), 3 * lineHeight);
    EXPECT_EQ(GR_Text_Height("a\nb\nc", 20, -1), lineHeight + 40);
    EXPECT_EQ(GR_Text_Width("", -1, -1), 0);
}

namespace {

// The smallest x and y of the glyph quads one draw emits.
std::pair<float, float> DrawnCorner(const char* text, float x, float y) {
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    GR_Text_Draw(text, 15, -1, x, y);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    float mx = 1e9f, my = 1e9f;
    for (const SGRDrawRecord& c : g_GRDrawLog)
        for (const SVertexPosColourTex& v : c.vertices) {
            mx = std::min(mx, v.x);
            my = std::min(my, v.y);
        }
    return {mx, my};
}

}  // namespace

TEST_F(MonoFont, AlignmentMovesTheBlock) {
    const auto plain = DrawnCorner("ab\nab\nab", 100, 100);
    GR_Text_SetHAlign(1);
    GR_Text_SetVAlign(1);
    const auto centred = DrawnCorner("ab\nab\nab", 100, 100);
    EXPECT_FLOAT_EQ(plain.first - centred.first, float((2 * advance) / 2));
    EXPECT_FLOAT_EQ(plain.second - centred.second, 22.0f);  // (15 * 3) / 2, truncated
    GR_Text_SetHAlign(2);
    GR_Text_SetVAlign(2);
    const auto right = DrawnCorner("ab\nab\nab", 100, 100);
    EXPECT_FLOAT_EQ(plain.first - right.first, float(2 * advance));
    EXPECT_FLOAT_EQ(plain.second - right.second, 45.0f);
}
