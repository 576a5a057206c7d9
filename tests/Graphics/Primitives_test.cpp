// 2-D primitives: what each writes into the batch (GL off, recorded), and a
// filled rectangle and circle on the headless device.
#include <gtest/gtest.h>

#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "ErrorCapture.h"
#include "GraphicsFixture.h"

namespace {

// One draw taken from the log: its primitive kind and its own copy of the vertices, so results
// stay valid after the next log reset.
struct Drawn {
    int primitive;
    std::vector<SVertexPosColourTex> v;
};

template <class Draw>
std::vector<Drawn> Record(Draw draw) {
    // Logging is on only around draw(), and the batch is flushed before logging goes off, so
    // vertices still queued in the batch are logged too and nothing drawn before the reset or
    // after the lambda lands in the result.
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    draw();
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    std::vector<Drawn> out;
    // Each log record becomes one Drawn, in the order the log holds them.
    for (const SGRDrawRecord& c : g_GRDrawLog) out.push_back({c.primitive, c.vertices});
    return out;
}

// Fixture for the recorded tests; TearDown puts the draw colour state back through GR_Colour_Reset
// and restores circle precision 24, which RectanglesAndEllipses raises to 30.
class Primitives : public testing::Test {
protected:
    void SetUp() override { GraphicsLog_Start(); }
    void TearDown() override {
        GR_Colour_Reset();
        GR_SetCirclePrecision(24);
    }
};

}  // namespace

// The line ends (1,2) and (3,4) come out as 1.01 and 4.01, a 0.01 shift into the pixel. Native
// colour 0x00FF00 gains a full alpha byte, 0xFF00FF00; with draw alpha 0.5 the point's alpha byte
// is expected as 0x7F, since 0.5 times 255 is 127.5 and it is taken down to 127.
TEST_F(Primitives, LinesAndPointsSitOneHundredthIntoThePixel) {
    draw_set_colour_native(0x00FF00u);
    auto d = Record([] { GR_Draw_Line(1, 2, 3, 4); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].primitive, GR_PRIM_LINELIST);
    ASSERT_EQ(d[0].v.size(), 2u);
    EXPECT_FLOAT_EQ(d[0].v[0].x, 1.01f);
    EXPECT_FLOAT_EQ(d[0].v[1].y, 4.01f);
    EXPECT_EQ(d[0].v[0].colour, 0xFF00FF00u);
    GR_SetDrawAlpha(0.5f);
    d = Record([] { GR_Draw_PointColour(0x0000FFu, 5, 6); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].v[0].colour, 0x7F0000FFu);
    // A wide line of no length draws nothing.
    EXPECT_TRUE(Record([] { GR_Draw_LineWidth(3, 3, 3, 3, 4); }).empty());
}

TEST_F(Primitives, RectanglesAndEllipses) {
    // The corners are passed larger first, yet the fill starts at 0; its third vertex is expected
    // at 11,21, one past 10,20. Six vertices make two triangles.
    auto d = Record([] { GR_Draw_Rectangle(false, 10, 20, 0, 0); });
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].v.size(), 6u);
    EXPECT_FLOAT_EQ(d[0].v[0].x, 0);
    EXPECT_FLOAT_EQ(d[0].v[2].x, 11);  // the fill reaches past the larger corner
    EXPECT_FLOAT_EQ(d[0].v[2].y, 21);
    // An outline comes out as a line strip followed by a point list, nine vertices across both
    // records.
    d = Record([] { GR_Draw_Rectangle(true, 0, 0, 10, 20); });
    std::vector<int> kinds;
    size_t count = 0;
    for (const Drawn& x : d) {
        kinds.push_back(x.primitive);
        count += x.v.size();
    }
    EXPECT_EQ(kinds, (std::vector<int>{GR_PRIM_LINESTRIP, GR_PRIM_POINTLIST}));
    EXPECT_EQ(count, 9u);
    // With precision 30 the filled circle is expected as 28 triangles of three vertices, its
    // second vertex at x 60 (centre 50 plus radius 10), and the outline as one record of 29
    // vertices.
    GR_SetCirclePrecision(30);
    d = Record([] { GR_Draw_Circle(false, 50, 50, 10); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].v.size(), 3u * 28u);
    EXPECT_FLOAT_EQ(d[0].v[1].x, 60);
    d = Record([] { GR_Draw_Circle(true, 50, 50, 10); });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].v.size(), 29u);
}

// Runs on the headless device without the fixture, so it resets the colour itself at the end. The
// opaque black clear reads back as 0xFF000000 wherever nothing is drawn, and native 0x0000FF reads
// back as 0xFF0000FF. The circle of radius 20 at 100,100 covers its centre, while 100,125 lies 25
// away, outside it.
TEST(PrimitivePixels, FilledShapesCoverTheirPixels) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    GR_Clear(0xFF000000u, 7, 1.0f);
    draw_set_colour_native(0x0000FFu);
    GR_Draw_Rectangle(false, 10, 10, 19, 19);
    draw_set_colour_native(0x00FF00u);
    GR_Draw_Circle(false, 100, 100, 20);
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(GraphicsGL_Pixel(19, 19), 0xFF0000FFu);  // the last row and column are covered
    EXPECT_EQ(GraphicsGL_Pixel(20, 20), 0xFF000000u);
    EXPECT_EQ(GraphicsGL_Pixel(100, 100), 0xFF00FF00u);
    EXPECT_EQ(GraphicsGL_Pixel(100, 125), 0xFF000000u);
    GR_Colour_Reset();
}

// Each case gives a kind, how many vertices go between Begin and End, and the total the log should
// hold: a lone point draws, one vertex of a line list or two of a triangle list draw nothing,
// unknown kind 7 draws nothing, and 2000 triangle-list vertices are expected to yield 1001.
// Texture -1 means none.
TEST_F(Primitives, UserPrimitivesCountKeepAndMapTheirVertices) {
    struct Case {
        int kind, vertices;
        size_t drawn;
    } cases[] = {{GR_PRIM_POINTLIST, 1, 1}, {GR_PRIM_LINELIST, 1, 0}, {GR_PRIM_LINESTRIP, 2, 2}, {GR_PRIM_TRIANGLELIST, 2, 0},
                 {GR_PRIM_TRIANGLEFAN, 3, 3}, {7, 3, 0}, {GR_PRIM_TRIANGLELIST, 2000, 1001}};
    for (const Case& c : cases) {
        auto d = Record([&c] {
            GR_Prim_Begin(c.kind, -1);
            for (int i = 0; i < c.vertices; ++i) GR_Prim_Vertex(float(i), 0);
            GR_Prim_End();
        });
        // Summing over every record counts the vertices however many records one primitive is
        // logged as.
        size_t drawn = 0;
        for (const Drawn& x : d) drawn += x.v.size();
        EXPECT_EQ(drawn, c.drawn) << c.kind << " " << c.vertices;
    }
    // A page reference maps u and v into the page's rectangle of the image.
    const int page = GR_Texture_CreateEmpty(256, 128);
    // The entry lies inside the 256 x 128 page; for input u and v of 1 the expected 80/256 and
    // 48/128 are 64 plus 16 texels across and 32 plus 16 down.
    const TPE entry = TPE_CreateOwn(STexturePageEntry{64, 32, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)});
    const int64_t ref = GR_Texture_PageReference(entry);
    EXPECT_GT(ref, 0x4000);
    auto d = Record([ref] {
        GR_Prim_Begin(GR_PRIM_POINTLIST, ref);
        GR_Prim_VertexTexture(0, 0, 1, 1);
        GR_Prim_End();
    });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(d[0].v[0].u, 80.0f / 256.0f);
    EXPECT_FLOAT_EQ(d[0].v[0].v, 48.0f / 128.0f);
    // Freed before the end: the primitive draws without it.
    d = Record([page] {
        GR_Prim_Begin(GR_PRIM_POINTLIST, page);
        GR_Prim_Vertex(0, 0);
        GR_Texture_Free(page);
        GR_Prim_End();
    });
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(g_GRDrawLog[0].object, nullptr);
    // Only the entry is left to free; the page went with GR_Texture_Free above.
    TPE_Free(entry);
}

// The error road is reset and made headless so GR_Prim_Begin reports into LastErrorText;
// Code_Error_Reset before each call keeps each check to that call's message.
TEST_F(Primitives, OnlyNoneIndicesAndLivePagesAreTextures) {
    ResetErrorRoad();
    g_ErrorHeadless = true;
    const int live = GR_Texture_CreateEmpty(4, 4);
    const TPE entry = TPE_CreateOwn(STexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(live)});
    const int64_t ref = GR_Texture_PageReference(entry);
    // Accepted: -1 for none, a live page index, and a reference whose entry is still alive.
    for (int64_t ok : {int64_t(-1), int64_t(live), ref}) {
        Code_Error_Reset();
        GR_Prim_Begin(GR_PRIM_POINTLIST, ok);
        EXPECT_EQ(LastErrorText(), "") << ok;
    }
    TPE_Free(entry);
    // A page reference to an entry never made (entry 0 may be live, made by
    // an earlier test).
    const int64_t neverMade = int64_t(0x40000000 | 0xFFFFF);
    // Rejected: a negative index other than -1, an index past the live page, the same reference
    // once its entry is freed, a reference to an entry never created, and an arbitrary large
    // number.
    for (int64_t bad : {int64_t(-2), int64_t(live + 50), ref, neverMade, int64_t(0x1234567)}) {
        Code_Error_Reset();
        GR_Prim_Begin(GR_PRIM_POINTLIST, bad);
        EXPECT_NE(LastErrorText().find("Illegal texture supplied."), std::string::npos) << bad;
    }
    ResetErrorRoad();
}

// A 40 x 20 round rectangle with radius 10 is one record of 30 vertices either way, a fan when
// filled and a line strip when outlined. A button is expected to give 12 vertices over all its
// records.
TEST_F(Primitives, RoundRectanglesButtonsAndHealthBars) {
    for (bool outline : {false, true}) {
        auto d = Record([outline] { GR_Draw_RoundRect(outline, 0, 0, 40, 20, 10, 10); });
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].primitive, outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN);
        EXPECT_EQ(d[0].v.size(), 24u + 6u);
        EXPECT_FLOAT_EQ(d[0].v.back().x, d[0].v[1].x);  // closed on the first arc point
    }
    auto d = Record([] { GR_Draw_Button(true, 0, 0, 20, 20); });
    size_t n = 0;
    for (const Drawn& x : d) n += x.v.size();
    EXPECT_EQ(n, 12u);
    // The bar blends min, mid and max over 0 to 100: at 25, halfway from min 0xFF0000 to mid
    // 0x0000FF, each channel is about half, giving 0xFF800080; at 75, halfway from mid to max
    // 0x00FF00, it is 0xFF008080. At 0 or below only the black back fan is drawn, and the border
    // adds no fan.
    struct Case {
        float amount;
        bool border;
        size_t fans;
        uint32_t bar;  // colour of the last fan
    } cases[] = {{0, false, 1, 0xFF000000u}, {-5, false, 1, 0xFF000000u}, {25, false, 2, 0xFF800080u}, {75, true, 2, 0xFF008080u}};
    for (const Case& c : cases) {
        // min blue, mid 0x0000FF (red), max 0x00FF00 (green); back black.
        d = Record([&c] { GR_Draw_Healthbar(0, 0xFF0000u, 0x0000FFu, 0x00FF00u, 0, true, c.border, 0, 0, 99, 9, c.amount); });
        size_t fans = 0;
        uint32_t last = 0;
        // Fans are counted in groups of five vertices because one record can hold several fans;
        // the colour comes from the first vertex of the last group.
        for (const Drawn& x : d)
            for (size_t i = 0; i + 5 <= x.v.size(); i += 5)
                if (x.primitive == GR_PRIM_TRIANGLEFAN) {
                    ++fans;
                    last = x.v[i].colour;
                }
        EXPECT_EQ(fans, c.fans) << c.amount;
        EXPECT_EQ(last, c.bar) << c.amount;
    }
}
