// Drawing a path: the line strip it puts into the vertex batch.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Texture.h"
#include "Path/Path_Class.h"

namespace {
// These tests read the batches the recorder keeps.
const bool kRecording = (g_GRDrawLogOn = true);

std::unique_ptr<CPath> MakePath(std::initializer_list<SPathPoint> points, bool closed, int kind = 0) {
    auto p = std::make_unique<CPath>();
    p->SetClosed(closed);
    p->SetKind(kind);
    for (const SPathPoint& pt : points) p->AddPoint(pt.x, pt.y, pt.speed);
    return p;
}

// The vertices of the strip one Draw call produced (empty when it drew nothing).
std::vector<SVertexPosColourTex> Drawn(const CPath& p, bool absolute, float x, float y) {
    GR_DrawLog_Reset();
    p.Draw(absolute, x, y);
    GR_Batch_Flush();
    if (g_GRDrawLog.empty()) return {};
    EXPECT_EQ(g_GRDrawLog.size(), 1u);
    const SGRDrawRecord& r = g_GRDrawLog[0];
    EXPECT_EQ(r.primitive, GR_PRIM_LINESTRIP);
    EXPECT_EQ(r.vertexSize, 16);
    EXPECT_EQ(r.object, GR_WhiteTexture);
    return r.vertices;
}

struct DrawState {
    float depth = GR_Depth;
    uint32_t colour = GR_DrawColour;
    ~DrawState() {
        GR_Depth = depth;
        GR_DrawColour = colour;
    }
};
}  // namespace

TEST(PathDraw, StripFollowsThePathInTheDrawColour) {
    DrawState state;
    GR_Depth = -5.0f;
    GR_DrawColour = 0x80FF0000u;
    struct Case {
        float length;
        bool closed;
        size_t vertices;
    };
    for (Case c : {Case{2, false, 0}, Case{6, false, 2}, Case{6, true, 3}, Case{40, false, 10}, Case{40, true, 11}}) {
        const float end = c.closed ? c.length / 2 : c.length;  // a closed two-point path doubles back
        auto p = MakePath({{10, 20, 100}, {10 + end, 20, 100}}, c.closed);
        const std::vector<SVertexPosColourTex> v = Drawn(*p, true, 0, 0);
        ASSERT_EQ(v.size(), c.vertices) << c.length << " " << c.closed;
        SPathPoint expected[16];
        ASSERT_EQ(p->DrawPoints(true, 0, 0, expected, 16), int(c.vertices));
        for (size_t j = 0; j < v.size(); ++j) {
            EXPECT_FLOAT_EQ(v[j].x, expected[j].x) << j;
            EXPECT_FLOAT_EQ(v[j].y, 20.0f);
            EXPECT_FLOAT_EQ(v[j].z, -5.0f);
            EXPECT_EQ(v[j].colour, 0x80FF0000u);
        }
        if (!v.empty()) {
            EXPECT_FLOAT_EQ(v[0].x, 10.0f);  // starts at the start
        }
        if (!v.empty() && !c.closed) {
            // and stops one step short of the end
            EXPECT_NEAR(v.back().x, 10.0f + c.length * float(v.size() - 1) / float(v.size()), 1e-3f);
        }
    }
}

TEST(PathDraw, RelativeDrawPutsTheStartAtThePosition) {
    auto p = MakePath({{10, 10, 100}, {50, 10, 100}, {50, 30, 100}}, false);
    const std::vector<SVertexPosColourTex> absolute = Drawn(*p, true, 100, 200);
    const std::vector<SVertexPosColourTex> relative = Drawn(*p, false, 100, 200);
    ASSERT_EQ(absolute.size(), 15u);  // length 60
    ASSERT_EQ(relative.size(), absolute.size());
    EXPECT_FLOAT_EQ(absolute[0].x, 110);
    EXPECT_FLOAT_EQ(absolute[0].y, 210);
    EXPECT_FLOAT_EQ(relative[0].x, 100);
    EXPECT_FLOAT_EQ(relative[0].y, 200);
    for (size_t j = 0; j < relative.size(); ++j) {
        EXPECT_FLOAT_EQ(relative[j].x, absolute[j].x - 10) << j;
        EXPECT_FLOAT_EQ(relative[j].y, absolute[j].y - 10) << j;
    }
    // Vertex 12 of 15 lies at 48 along: past the corner, 8 down the second leg.
    EXPECT_FLOAT_EQ(absolute[12].x, 150);
    EXPECT_FLOAT_EQ(absolute[12].y, 218);
}

TEST(PathDraw, EachPathIsItsOwnStrip) {
    auto a = MakePath({{0, 0, 100}, {20, 0, 100}}, false);
    auto b = MakePath({{0, 50, 100}, {20, 50, 100}}, false);
    GR_DrawLog_Reset();
    a->Draw(true, 0, 0);
    b->Draw(true, 0, 0);
    GR_Batch_Flush();
    // Joined into one strip, the second path would be connected to the first.
    ASSERT_EQ(g_GRDrawLog.size(), 2u);
    EXPECT_EQ(g_GRDrawLog[0].vertices.size(), 5u);
    EXPECT_FLOAT_EQ(g_GRDrawLog[1].vertices[0].y, 50);
}

TEST(PathDraw, HugeOrBrokenPathsStayWithinOneBatch) {
    DrawState state;
    // A path far longer than any room: one batch of vertices spread along it,
    // rather than hundreds of millions.
    auto huge = MakePath({{0, 0, 100}, {1e9f, 0, 100}}, false);
    const std::vector<SVertexPosColourTex> v = Drawn(*huge, true, 0, 0);
    ASSERT_EQ(int(v.size()), GR_GetMaxBatchVerts() - 1);
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_GT(v.back().x, 0.99e9f);
    // A length that is not a number or infinite draws nothing.
    auto broken = MakePath({{0, 0, 100}, {INFINITY, 0, 100}}, false);
    EXPECT_TRUE(Drawn(*broken, true, 0, 0).empty());
    auto nan = MakePath({{0, 0, 100}, {NAN, 0, 100}}, false);
    EXPECT_TRUE(Drawn(*nan, true, 0, 0).empty());
}
