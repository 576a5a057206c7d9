// Drawing lines of text: glyph quads in the vertex batch, their texture
// rectangles and colours, transformed and coloured lines, sprite fonts,
// FreeType fonts whose cache is smaller than a line, and the default fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "ArchiveFixture.h"
#include "IO/iPad/LoadSave.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

// Counts operator new while a drawing loop runs, to show that drawing text
// takes no heap memory per glyph (not under the address sanitizer, which owns
// the allocation functions).
namespace {
// These tests read the batches and quads the recorder keeps.
const bool kRecording = (g_GRDrawLogOn = true);
bool s_countNew = false;
long s_newCalls = 0;
}  // namespace

#if !defined(VN_ASAN)
// The replacement pair allocates with malloc and frees with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (s_countNew) ++s_newCalls;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
#pragma GCC diagnostic pop
#endif

namespace {
std::vector<uint32_t> Text(const char* ascii) {
    std::vector<uint32_t> t;
    for (const char* p = ascii; *p; ++p) t.push_back(uint8_t(*p));
    t.push_back(0);
    return t;
}

struct Corner {
    float x, y;
};

// One font of the archive on a 256 x 128 page, its sheet at (16, 8) of the page.
// 'A' {x 10, y 20, w 5, h 7, shift 6, offset 1}, 'B' {30, 20, 4, 7, 5, 0}.
struct SheetFont {
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    int page = -1;
    CFont* font = nullptr;

    explicit SheetFont(float xScale = 1, float yScale = 1, int yOffset = 0, std::vector<GlyphDef> glyphs = {}) {
        page = GR_Texture_CreateEmpty(256, 128);
        FontDef d;
        d.name = "fntSheet";
        d.fontName = "Sheet";
        d.xScale = xScale;
        d.yScale = yScale;
        d.yOffset = yOffset;
        d.texturePage = writer.AddTexturePage(STexturePageEntry{16, 8, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(page)});
        d.glyphs = glyphs.empty() ? std::vector<GlyphDef>{GlyphDef{'A', 10, 20, 5, 7, 6, 1, {}}, GlyphDef{'B', 30, 20, 4, 7, 5, 0, {}}} : glyphs;
        writer.AddFont(d);
        writer.UseListChunk("FONT");
        archive = std::make_unique<FixtureArchive>(writer);
        Font_Init();
        EXPECT_TRUE(Font_Load(archive->Chunk("FONT")));
        font = Font_Get(0);
        GR_DrawLog_Reset();
    }
    ~SheetFont() {
        Font_FreeAll();
        GR_Texture_Free(page);
        GR_CornerIdEnabled = false;
    }
};

// The textured-quad calls logged since the last reset (they come before the
// batch they went into is logged at its flush).
size_t QuadCalls() {
    size_t n = 0;
    for (const SGRDrawRecord& r : g_GRDrawLog) n += strcmp(r.call, "GR_Batch_Flush") != 0;
    return n;
}

// The vertices of every batch flushed since the last reset.
std::vector<SVertexPosColourTex> Flushed() {
    GR_Batch_Flush();
    std::vector<SVertexPosColourTex> all;
    for (const SGRDrawRecord& c : g_GRDrawLog)
        if (c.vertices.size()) all.insert(all.end(), c.vertices.begin(), c.vertices.end());
    return all;
}

// Corners of glyph quad i (top-left, top-right, bottom-right, bottom-left).
std::vector<Corner> QuadCorners(const std::vector<SVertexPosColourTex>& v, size_t i) {
    const SVertexPosColourTex* q = &v.at(6 * i);
    return {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[4].x, q[4].y}};
}

void ExpectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want, float tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tolerance) << what << " corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tolerance) << what << " corner " << i;
    }
}
}  // namespace

TEST(FontDraw, GlyphQuadsCoverTheirImagesWithABorder) {
    SheetFont f(2, 3, 2);
    GR_Depth = 0.25f;
    f.font->Draw_String(Text("A?B").data(), 0x112233, 100, 50, 0.5f);  // '?' has no glyph: no quad, no advance
    const std::vector<SVertexPosColourTex> v = Flushed();
    ASSERT_EQ(v.size(), 12u);
    const SGRDrawRecord& batch = g_GRDrawLog.back();
    EXPECT_EQ(batch.texture, f.page);
    EXPECT_EQ(batch.primitive, GR_PRIM_TRIANGLELIST);
    EXPECT_EQ(batch.vertexSize, 24);
    // The line's top moves up by y scale x y offset: 50 - 6 = 44. 'A': one pixel
    // left of the pen plus the scaled offset, w + 2 and h + 2 scaled.
    ExpectCorners(QuadCorners(v, 0), {{101, 43}, {115, 43}, {115, 70}, {101, 70}}, 0, "A");
    // 'B' after the pen advanced by 2 x 6.
    ExpectCorners(QuadCorners(v, 1), {{111, 43}, {123, 43}, {123, 70}, {111, 70}}, 0, "B");
    // Two triangles: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    EXPECT_EQ(v[3].x, v[2].x);
    EXPECT_EQ(v[5].y, v[0].y);
    // Texture rectangle: the glyph and its border, placed by the sheet's page offset.
    EXPECT_FLOAT_EQ(v[0].u, 25.0f / 256);
    EXPECT_FLOAT_EQ(v[0].v, 27.0f / 128);
    EXPECT_FLOAT_EQ(v[2].u, 32.0f / 256);
    EXPECT_FLOAT_EQ(v[2].v, 36.0f / 128);
    for (const SVertexPosColourTex& p : v) {
        EXPECT_EQ(p.colour, 0x7F112233u);  // alpha 0.5 x 255 truncated
        EXPECT_EQ(p.z, 0.25f);
    }
    GR_Depth = 0;
}

TEST(FontDraw, ColourWordsAndCornerIds) {
    SheetFont f;
    struct Case {
        uint32_t colour;
        float alpha;
        bool cornerIds;
        uint32_t corners[4];
    };
    const Case cases[] = {
        {0x0000FF, 2.0f, false, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},  // alpha clamped to 255
        {0x0000FF, -1.0f, false, {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        {0x0000FF, NAN, false, {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        // All bits set is white: the alpha still comes from alpha.
        {0xFFFFFFFFu, 0.5f, false, {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu}},
        // Corner numbers in red bit 0 and blue bit 0.
        {0xFFFFFF, 1.0f, true, {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        GR_CornerIdEnabled = c.cornerIds;
        f.font->Draw_String(Text("A").data(), c.colour, 0, 0, c.alpha);
        const std::vector<SVertexPosColourTex> v = Flushed();
        ASSERT_EQ(v.size(), 6u);
        const int corner[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[size_t(i)].colour, c.corners[corner[i]]) << std::hex << c.colour << " vertex " << i;
    }
}

TEST(FontDraw, TransformedLinesTurnAboutThePen) {
    SheetFont f(5, 5, 2);  // the font's own scale is not used by the transformed draw
    // Below a thousandth of a degree the line is not rotated; the y offset lifts
    // it by the given y scale: 50 - 3 x 2 = 44.
    f.font->Draw_String_Transformed(Text("AB").data(), 0xFFFFFF, 100, 50, 2, 3, 0.0005f, 1);
    std::vector<SVertexPosColourTex> v = Flushed();
    ASSERT_EQ(v.size(), 12u);
    ExpectCorners(QuadCorners(v, 0), {{100, 41}, {114, 41}, {114, 68}, {100, 68}}, 0, "A unrotated");
    ExpectCorners(QuadCorners(v, 1), {{110, 41}, {122, 41}, {122, 68}, {110, 68}}, 0, "B unrotated");
    const std::vector<Corner> flatA = QuadCorners(v, 0);
    // Just above the threshold the quads are where the unrotated ones are.
    GR_DrawLog_Reset();
    f.font->Draw_String_Transformed(Text("AB").data(), 0xFFFFFF, 100, 50, 2, 3, 0.002f, 1);
    v = Flushed();
    ExpectCorners(QuadCorners(v, 0), flatA, 0.01f, "A at 0.002 degrees");
    // A quarter turn counter-clockwise: the line runs up the screen.
    GR_DrawLog_Reset();
    f.font->Draw_String_Transformed(Text("AB").data(), 0xFFFFFF, 100, 50, 2, 3, 90, 1);
    v = Flushed();
    // The pen starts at (100 - 6, 50) after the y offset; 'A' local corners
    // (0, -3) (14, -3) (14, 24) (0, 24) go to (x + ly, y - lx).
    ExpectCorners(QuadCorners(v, 0), {{91, 50}, {91, 36}, {118, 36}, {118, 50}}, 1e-4f, "A at 90 degrees");
    // The pen moved up by 2 x 6; 'B' starts one scaled pixel below it.
    ExpectCorners(QuadCorners(v, 1), {{91, 40}, {91, 28}, {118, 28}, {118, 40}}, 1e-4f, "B at 90 degrees");
}

TEST(FontDraw, GradientsSpanTheWholeLine) {
    SheetFont f;
    // top: black to red; bottom: black to green. Width 6 + 5 = 11.
    f.font->Draw_String_Color(Text("AB").data(), 0x000000, 0x0000FF, 0x00FF00, 0x000000, 100, 50, 0.75f);
    ASSERT_EQ(QuadCalls(), 2u);
    const SGRDrawRecord& a = g_GRDrawLog[0];
    const SGRDrawRecord& b = g_GRDrawLog[1];
    EXPECT_STREQ(a.call, "GR_TPE_DrawGeneral");
    EXPECT_EQ(a.entry, f.font->m_pageEntry);
    const uint32_t mid = uint32_t(lrintf(255.0f * 6 / 11));
    EXPECT_EQ(a.colours[0], 0x000000u);
    EXPECT_EQ(a.colours[1], mid);
    EXPECT_EQ(a.colours[2], mid << 8);
    EXPECT_EQ(a.colours[3], 0x000000u);
    EXPECT_EQ(b.colours[0], mid);
    EXPECT_EQ(b.colours[1], 0x0000FFu);
    EXPECT_EQ(b.colours[2], 0x00FF00u);
    EXPECT_FLOAT_EQ(a.alpha, 0.75f);
    // Part (gx - 1, gy - 1, w + 2, h + 2) at the same place Draw_String puts the quad.
    const float expectA[] = {9, 19, 7, 9, 100, 49, 1, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(a.args[i], expectA[i]) << i;
    EXPECT_FLOAT_EQ(b.args[4], 105);
}

TEST(FontDraw, GradientEndsAtTheLastColourWhateverTheScale) {
    // Scale 1.5, shifts 5: the measured width is 14 (7, then 14.5 truncated)
    // while the pen ends at 15. The last corner is still the end colour, not a
    // channel that ran past 255.
    SheetFont f(1.5f, 1, 0, {GlyphDef{'A', 10, 20, 5, 7, 5, 0, {}}, GlyphDef{'B', 30, 20, 4, 7, 5, 0, {}}});
    f.font->Draw_String_Color(Text("AB").data(), 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0, 0, 1);
    ASSERT_EQ(QuadCalls(), 2u);
    EXPECT_EQ(g_GRDrawLog[1].colours[1], 0xFFFFFFu);
    EXPECT_EQ(g_GRDrawLog[1].colours[2], 0xFFFFFFu);
    // Scaled offsets land where Draw_String puts them.
    EXPECT_FLOAT_EQ(g_GRDrawLog[1].args[4], -1 + 7.5f);
    // A line of no width keeps the start colours instead of dividing by zero.
    SheetFont flat(1, 1, 0, {GlyphDef{'A', 10, 20, 5, 7, 0, 0, {}}});
    flat.font->Draw_String_Color(Text("AA").data(), 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0, 0, 1);
    ASSERT_EQ(QuadCalls(), 2u);
    for (const SGRDrawRecord& c : g_GRDrawLog) {
        EXPECT_EQ(c.colours[0], 0x0000FFu);
        EXPECT_EQ(c.colours[1], 0x0000FFu);
        EXPECT_EQ(c.colours[2], 0x00FFFFu);
    }
}

TEST(FontDraw, ColouredTransformedLinesSitWhereTransformedLinesDo) {
    SheetFont f(1, 1, 2);
    for (float angle : {0.0f, 30.0f}) {
        GR_DrawLog_Reset();
        f.font->Draw_String_Transformed(Text("AB").data(), 0xFFFFFF, 100, 50, 2, 3, angle, 1);
        const std::vector<SVertexPosColourTex> v = Flushed();
        GR_DrawLog_Reset();
        f.font->Draw_String_Color_Transformed(Text("AB").data(), 0, 0xFFFFFF, 0xFFFFFF, 0, 100, 50, 2, 3, angle, 1);
        ASSERT_EQ(QuadCalls(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const SGRDrawRecord& c = g_GRDrawLog[i];
            // The part's top-left corner is the quad's top-left corner.
            EXPECT_NEAR(c.args[4], QuadCorners(v, i)[0].x, 1e-4f) << angle << " glyph " << i;
            EXPECT_NEAR(c.args[5], QuadCorners(v, i)[0].y, 1e-4f) << angle << " glyph " << i;
            EXPECT_FLOAT_EQ(c.args[6], 2);
            EXPECT_FLOAT_EQ(c.args[7], 3);
            EXPECT_FLOAT_EQ(c.args[8], angle * 0.017453292f);
        }
        EXPECT_EQ(g_GRDrawLog[1].colours[1], 0xFFFFFFu);
    }
}

TEST(FontDraw, APageWhoseTextureIsGoneDrawsNothing) {
    SheetFont f;
    GR_DrawLog_Reset();
    GR_Texture_Free(f.page);
    f.font->Draw_String(Text("AB").data(), 0xFFFFFF, 0, 0, 1);
    f.font->Draw_String_Color(Text("AB").data(), 0, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(Flushed().empty());
    EXPECT_TRUE(g_GRDrawLog.empty());
}

TEST(FontDraw, DrawingTakesNoHeapMemoryPerGlyph) {
#if defined(VN_ASAN)
    GTEST_SKIP() << "allocation counting needs the plain allocator";
#endif
    SheetFont f;
    std::vector<uint32_t> line;
    for (int i = 0; i < 200; ++i) line.push_back(i % 3 ? 'A' : 'B');
    line.push_back(0);
    g_GRDrawLogOn = false;
    f.font->Draw_String(line.data(), 0xFFFFFF, 0, 0, 1);  // the batch takes its memory once
    s_newCalls = 0;
    s_countNew = true;
    f.font->Draw_String(line.data(), 0xFFFFFF, 0, 0, 1);
    f.font->Draw_String_Transformed(line.data(), 0xFFFFFF, 0, 0, 2, 2, 45, 1);
    f.font->Draw_String_Color(line.data(), 1, 2, 3, 4, 0, 0, 1);
    f.font->Draw_String_Color_Transformed(line.data(), 1, 2, 3, 4, 0, 0, 1, 1, 10, 1);
    GR_Batch_Flush();
    s_countNew = false;
    g_GRDrawLogOn = true;
    EXPECT_EQ(s_newCalls, 0);
}

namespace {
// A 3-frame sprite, 6 x 4, origin (1, 2), frames trimmed to widths 2, 5, 3.
struct SpriteFont {
    int sprite = -1;
    int page = GR_Texture_CreateEmpty(8, 8);
    CFont* font = nullptr;
    SpriteFont(const char* map, bool proportional) {
        Sprite_Init();
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->m_width = 6;
        s->m_height = 4;
        s->m_xOrigin = 1;
        s->m_yOrigin = 2;
        s->m_numFrames = 3;
        s->m_ownEntries = true;
        const int16_t widths[3] = {2, 5, 3};
        for (int16_t w : widths) s->m_frames.push_back(TPE_CreateOwn(STexturePageEntry{0, 0, w, 4, 1, 0, w, 4, 6, 4, int16_t(page)}));
        Font_Init();
        font = Font_Get(Font_AddSpriteExt(sprite, map, proportional, 1));
        // Sprite frames are culled against the view: one over the whole display.
        GR_ViewBounds = SViewBounds{0, 0, 320, 568};
        GR_ViewBoundsStale = false;
        GR_DrawLog_Reset();
    }
    ~SpriteFont() {
        Font_FreeAll();
        Sprite_Free();
        GR_Texture_Free(page);
    }
};
}  // namespace

TEST(FontDraw, SpriteFontsDrawOneFramePerCharacter) {
    SpriteFont sf("ABC", false);
    sf.font->Draw_String(Text("C A").data(), 0x00FF00, 10, 20, 0.5f);
    // The space draws nothing but moves the pen; each frame from the sprite's origin.
    ASSERT_EQ(QuadCalls(), 2u);
    const CSprite* s = Sprite_Get(sf.sprite);
    EXPECT_STREQ(g_GRDrawLog[0].call, "GR_TPE_Draw");
    EXPECT_EQ(g_GRDrawLog[0].entry, s->m_frames[2]);
    EXPECT_EQ(g_GRDrawLog[1].entry, s->m_frames[0]);
    const float first[] = {1, 2, 10, 20, 1, 1, 0, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g_GRDrawLog[0].args[i], first[i]) << i;
    EXPECT_FLOAT_EQ(g_GRDrawLog[1].args[2], 10 + 7 + 7);  // shift 6 + separation 1, twice
    EXPECT_EQ(g_GRDrawLog[0].colours[0], 0x00FF00u);
    // Coloured: whole frames with the gradient, the space still advancing it.
    GR_DrawLog_Reset();
    sf.font->Draw_String_Color_Transformed(Text("A B").data(), 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    ASSERT_EQ(QuadCalls(), 2u);
    EXPECT_STREQ(g_GRDrawLog[1].call, "GR_TPE_DrawGeneral");
    EXPECT_FLOAT_EQ(g_GRDrawLog[1].args[2], 6);
    EXPECT_FLOAT_EQ(g_GRDrawLog[1].args[3], 4);
    EXPECT_EQ(g_GRDrawLog[1].colours[1], 0xFFFFFFu);  // the line's end colour
    // A font whose sprite is gone draws nothing.
    GR_DrawLog_Reset();
    Sprite_Delete(sf.sprite);
    sf.font->Draw_String(Text("ABC").data(), 0xFFFFFF, 0, 0, 1);
    sf.font->Draw_String_Color(Text("ABC").data(), 0, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(g_GRDrawLog.empty());
}

TEST(FontDraw, FreeTypeLineLongerThanTheCacheDrawsEveryGlyph) {
    struct stat st;
    if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &st) != 0) GTEST_SKIP() << "needs fonts-dejavu-core";
    LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
    g_FontTexturePageSize = 64;
    Font_Init();
    CFont* f = Font_Get(Font_Add("DejaVuSans.ttf", false, false, 32, 127, 12));
    ASSERT_NE(f, nullptr);
    const size_t slots = f->GlyphCache().slots.size();
    const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_LT(slots, strlen(alphabet));
    GR_DrawLog_Reset();
    GR_FrameCount += 1;
    f->Draw_String(Text(alphabet).data(), 0xFFFFFF, 0, 0, 1);
    const std::vector<SVertexPosColourTex> v = Flushed();
    EXPECT_EQ(v.size(), 6 * strlen(alphabet));
    // Evicting glyphs drawn earlier in the line flushed the batch before their
    // cells were reused: the line arrives in several batches.
    EXPECT_GT(g_GRDrawLog.size(), 1u);
    for (const SGRDrawRecord& c : g_GRDrawLog) EXPECT_EQ(c.texture, f->m_texture);
    g_FontTexturePageSize = 1024;
    Font_FreeAll();
}

TEST(FontDraw, LegacyDefaultFont) {
    const uint8_t table[] = {255, 2, 7, 13, 7, 2, 7, 13, 16, 2, 7, 15, 24, 2, 12, 13};  // characters 32 to 35
    const int texture = GR_Texture_CreateEmpty(256, 128);
    {
        CFont f;
        f.ConstructDefault(table, 32, 35, texture);
        EXPECT_STREQ(f.GetName(), "debug");
        EXPECT_FLOAT_EQ(f.GetSize(), 10);
        EXPECT_EQ(f.m_antialias, 3);
        EXPECT_EQ(f.GlyphCount(), 4);
        EXPECT_EQ(f.TextHeight(), 15);
        EXPECT_EQ(f.GetGlyphShift('#'), 12);
        const STexturePageEntry* e = TPE_Get(f.m_pageEntry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->tp, texture);
        EXPECT_EQ(e->w, 256);
        EXPECT_EQ(e->oh, 128);
        // The texel inset widens quad and texture rectangle alike by half a pixel.
        GR_DrawLog_Reset();
        f.Draw_String(Text("!").data(), 0xFFFFFF, 10, 10, 1);
        const std::vector<SVertexPosColourTex> v = Flushed();
        ASSERT_EQ(v.size(), 6u);
        ExpectCorners(QuadCorners(v, 0), {{8.5f, 8.5f}, {18.5f, 8.5f}, {18.5f, 24.5f}, {8.5f, 24.5f}}, 0, "!");
        EXPECT_FLOAT_EQ(v[0].u, 5.5f / 256);
        EXPECT_FLOAT_EQ(v[2].v, 16.5f / 128);
    }
    EXPECT_TRUE(GR_Texture_Exists(texture));  // the graphics services' texture, not the font's
    GR_Texture_Free(texture);
    CFont none;
    none.ConstructDefault(nullptr, 32, 35, texture);
    EXPECT_EQ(none.GlyphCount(), 0);
}

TEST(FontDraw, DefaultFontFromPNG) {
    std::vector<uint32_t> pixels(32 * 16, 0xFFFFFFFFu);
    const std::vector<uint8_t> png = EncodePNG(32, 16, pixels);
    const int16_t pairsB[] = {'A', -1, 'C', 2};
    const SDefaultFontGlyph glyphs[] = {
        {SFontGlyph{'B', 12, 2, 9, 20, 9, 0, 2}, pairsB},
        {SFontGlyph{'A', 2, 2, 9, 21, 9, 1, 0}, nullptr},
    };
    const SDefaultFontRecord record{"builtin", "Roboto Mono", 11, 1, 0, 0x03010020u, 127, 1.0f, 1.0f, 2, glyphs, 2, int(png.size()), png.data()};
    int texture = -1;
    {
        CFont f;
        f.ConstructDefaultFromPNG(record);
        EXPECT_STREQ(f.GetName(), "Roboto Mono");
        EXPECT_FLOAT_EQ(f.GetSize(), 11);
        EXPECT_TRUE(f.GetBold());
        EXPECT_EQ(f.GetFirst(), 32);
        EXPECT_EQ(f.GetLast(), 127);
        EXPECT_EQ(f.m_charset, 1);
        EXPECT_EQ(f.m_antialias, 2);
        EXPECT_EQ(f.TextHeight(), 21);
        EXPECT_EQ(f.m_textureWidth, 32);
        EXPECT_EQ(f.m_textureHeight, 16);
        texture = f.m_texture;
        ASSERT_TRUE(GR_Texture_Exists(texture));
        const STexturePageEntry* e = TPE_Get(f.m_pageEntry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->tp, texture);
        EXPECT_EQ(e->cropW, 32);
        // Looked up in order whatever the record's order; the pairs follow their glyph.
        const SFontGlyph* b = f.GetGlyph('B');
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kerningCount, 2);
        const auto* pairs = reinterpret_cast<const int16_t*>(b + 1);
        EXPECT_EQ(pairs[2], 'C');
        EXPECT_EQ(pairs[3], 2);
        EXPECT_EQ(f.GetGlyph('A')->offset, 1);
        GR_DrawLog_Reset();
        f.Draw_String(Text("AB").data(), 0xFFFFFF, 0, 0, 1);
        EXPECT_EQ(Flushed().size(), 12u);
    }
    EXPECT_FALSE(GR_Texture_Exists(texture));  // the font's own texture goes with it
    // An image that does not decode leaves a font that measures but draws nothing.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0};
    SDefaultFontRecord broken = record;
    broken.png = junk;
    broken.pngSize = sizeof junk;
    CFont f;
    f.ConstructDefaultFromPNG(broken);
    EXPECT_EQ(f.m_texture, -1);
    EXPECT_FALSE(f.m_pageEntry);
    EXPECT_EQ(f.TextWidth(Text("AB").data()), 18);
    GR_DrawLog_Reset();
    f.Draw_String(Text("AB").data(), 0xFFFFFF, 0, 0, 1);
    EXPECT_TRUE(Flushed().empty());
}
