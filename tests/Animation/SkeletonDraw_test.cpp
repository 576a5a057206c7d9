// Drawing skeletons into the batch, and the skeleton's bounds and collisions.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_State.h"
#include "GraphicsFixture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_GPUState.h"
#include "SkeletonFixture.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_DsList.h"

// The blend-mode switch, set directly by one test and turned off in TearDown.
extern bool g_SkeletonBlendModesEnabled;

namespace {

class SkeletonDraw : public testing::Test {
protected:
    // Starts the graphics log, loads the hero data and starts recording draws from an empty draw
    // log.
    void SetUp() override {
        GraphicsLog_Start();
        ASSERT_TRUE(LoadBlock(data, HeroBlock())) << data.GetError();
        GR_DrawLog_Reset();
        g_GRDrawLogOn = true;
    }
    void TearDown() override {
        // Recording stops and the blend-mode switch goes back off, as both are globals shared with
        // later tests.
        g_GRDrawLogOn = false;
        g_SkeletonBlendModesEnabled = false;
    }
    // Flushes the batch so queued vertices reach the log, then collects, in order, the vertices of
    // every logged triangle-list flush.
    std::vector<SVertexPosColourTex> DrawnTriangles() {
        GR_Batch_Flush();
        std::vector<SVertexPosColourTex> out;
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (r.call && std::string(r.call) == "GR_Batch_Flush" && r.primitive == GR_PRIM_TRIANGLELIST)
                out.insert(out.end(), r.vertices.begin(), r.vertices.end());
        return out;
    }
    CSkeletonSpriteData data;
};

TEST_F(SkeletonDraw, ColoursMultiplyAndAlphaReachesOnlyTheAlphaByte) {
    // Colour 0x0000FF and alpha 0.5, drawn at (100, 100) with unit scales.
    data.DrawWithAnimation(nullptr, nullptr, 0x0000FF, nullptr, 0, 100, 100, 1, 1, 0, 0.5f);
    const std::vector<SVertexPosColourTex> v = DrawnTriangles();
    // The body's and the arm's regions, one vertex per index; the hit box draws nothing.
    ASSERT_EQ(v.size(), 12u);
    // Alpha 0.5 of 255 is 127.5, and the alpha byte is 0x7F, 127; the low three bytes keep the
    // draw colour 0x0000FF.
    for (const SVertexPosColourTex& p : v) EXPECT_EQ(p.colour, 0x7F0000FFu);
    // The body region (20 x 20 around its bone at 10 above the root) in the order 0 1 2 2 3 0.
    const float expected[6][2] = {{90, 100}, {90, 80}, {110, 80}, {110, 80}, {110, 100}, {90, 100}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[size_t(i)].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(v[size_t(i)].y, expected[i][1], 1e-3) << i;
    }
    // The body's region is 20 pixels wide on the 64-pixel page, so its far u is 20 / 64; its v
    // reaches 20 / 64 at the first vertex.
    EXPECT_NEAR(v[2].u, 20.0f / 64, 1e-6);
    EXPECT_NEAR(v[0].v, 20.0f / 64, 1e-6);
}

// The simple sprite form draws a skeleton at its own size in white, opaque,
// whatever the draw colour and alpha (the bitmap form takes both).
TEST_F(SkeletonDraw, TheSimpleSpriteFormDrawsWhiteAndOpaque) {
    // A sprite made by hand that borrows the fixture's data for one draw.
    CSprite sprite;
    sprite.m_kind = SPRITE_SKELETON;
    sprite.m_numFrames = 1;
    sprite.m_skeleton = &data;
    // Red and half alpha are set to show the simple form ignores them.
    draw_set_colour_native(0xFF0000);
    GR_SetDrawAlpha(0.5f);
    sprite.DrawSimple(0, 100, 100);
    // Resets the draw colour so later tests start from the default.
    GR_Colour_Reset();
    sprite.m_skeleton = nullptr;  // the fixture's
    const std::vector<SVertexPosColourTex> v = DrawnTriangles();
    ASSERT_EQ(v.size(), 12u);
    // All 12 vertices are opaque white, and the positions match the coloured draw at (100, 100).
    for (const SVertexPosColourTex& p : v) EXPECT_EQ(p.colour, 0xFFFFFFFFu);
    EXPECT_NEAR(v[0].x, 90, 1e-3);
    EXPECT_NEAR(v[1].y, 80, 1e-3);
}

TEST_F(SkeletonDraw, SlotBlendModesOnlyWithTheSwitchAndTheStatesComeBack) {
    // Non-default blend states are set first so the draw can be checked for putting them back.
    g_GPUState.SetRenderState(RS_SRCBLEND, 5);
    g_GPUState.SetRenderState(RS_DESTBLEND, 6);
    g_GPUState.SetRenderState(RS_SRCBLENDALPHA, 5);
    g_GPUState.SetRenderState(RS_DESTBLENDALPHA, 6);
    g_SkeletonBlendModesEnabled = true;
    data.DrawWithAnimation(nullptr, nullptr, 0xFFFFFF, nullptr, 0, 0, 0, 1, 1, 0, 1);
    // With the switch on, the arm's slot blend changes the states during the draw, and the three
    // checked here read back as set before.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_SRCBLEND), 5);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_DESTBLEND), 6);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_DESTBLENDALPHA), 6);
    // The additive arm was drawn in a batch of its own (the states changed in between).
    GR_Batch_Flush();
    int batches = 0;
    // Counts triangle-list records of any kind in the log.
    for (const SGRDrawRecord& r : g_GRDrawLog) batches += r.primitive == GR_PRIM_TRIANGLELIST ? 1 : 0;
    EXPECT_GE(batches, 2);
}

TEST_F(SkeletonDraw, AClippingSlotClipsTheSlotsUpToItsEnd) {
    // Three edits build a clipping slot: a clip attachment is added before the hitbox under the
    // empty key, a clip slot on the root bone goes before body, and the empty key is renamed clip
    // so the attachment sits under the clip slot.
    const std::string json = Replace(kHeroJson, R"("hitbox": {"box": )",
                                     R"("empty": {"clip": {"type": "clipping", "end": "arm", "vertices": [-5, 0, 0, 0, 0, 20, -5, 20]}}, "hitbox": {"box": )");
    std::string withClip = Replace(json, R"({"name": "body", "bone": "body", "attachment": "body"},)",
                                   R"({"name": "clip", "bone": "root", "attachment": "clip"}, {"name": "body", "bone": "body", "attachment": "body"},)");
    withClip = Replace(withClip, R"("empty": {"clip")", R"("clip": {"clip")");
    CSkeletonSpriteData clipped;
    ASSERT_TRUE(LoadBlock(clipped, HeroBlock(withClip.c_str()))) << clipped.GetError();
    // The clip runs from the clip slot to its end slot, arm.
    clipped.DrawWithAnimation(nullptr, nullptr, 0xFFFFFF, nullptr, 0, 100, 100, 1, 1, 0, 1);
    const std::vector<SVertexPosColourTex> v = DrawnTriangles();
    // The body is cut to x 95..100, y 80..100; the arm lies outside the clip and vanishes.
    ASSERT_FALSE(v.empty());
    // Every vertex drawn lies inside the clip window that the polygon -5..0 by 0..20 gives around
    // the root at (100, 100).
    for (const SVertexPosColourTex& p : v) {
        EXPECT_GE(p.x, 95 - 1e-3);
        EXPECT_LE(p.x, 100 + 1e-3);
        EXPECT_GE(p.y, 80 - 1e-3);
        EXPECT_LE(p.y, 100 + 1e-3);
    }
}

TEST_F(SkeletonDraw, CollisionLinesGoThroughThePrimitivesWithoutAShader) {
    CSkeletonAnimation s(&data);
    // Y down is set before posing, as in the other fixtures.
    spBone_setYDown(1);
    s.UpdateToFrame(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    // Draws the posed skeleton's bounds as lines.
    data.DrawCollision(s.m_bounds);
    GR_Batch_Flush();
    size_t lines = 0;
    for (const SGRDrawRecord& r : g_GRDrawLog)
        if (r.primitive == GR_PRIM_LINELIST) lines += r.vertices.size() / 2;
    // Four around the box and four along the square polygon.
    EXPECT_EQ(lines, 8u);
}

class SkeletonBounds : public testing::Test {
protected:
    // Loads the hero data and sets y down for every bounds test.
    void SetUp() override {
        ASSERT_TRUE(LoadBlock(data, HeroBlock())) << data.GetError();
        spBone_setYDown(1);
    }
    CSkeletonSpriteData data;
};

TEST_F(SkeletonBounds, TheBoxFollowsThePolygonsOnlyAfterAPose) {
    CSkeletonAnimation s(&data);
    int32_t box[4];
    // Before any pose there are no bounds, so no box.
    EXPECT_FALSE(s.GetBoundingBox(box, 0, 100.4f, 100.6f, 1, 1, 0));
    // Posed at (100.4, 100.6), the square spans 90.4..110.4 by 90.6..110.6.
    s.UpdateToFrame(nullptr, nullptr, 0, 100.4f, 100.6f, 1, 1, 0);
    ASSERT_TRUE(s.GetBoundingBox(box, 0, 100.4f, 100.6f, 1, 1, 0));
    // The box edges come out rounded to the nearest whole number: 90.4 to 90, 90.6 to 91, 110.4 to
    // 110 and 110.6 to 111.
    EXPECT_EQ(box[0], 90);
    EXPECT_EQ(box[1], 91);
    EXPECT_EQ(box[2], 110);
    EXPECT_EQ(box[3], 111);
    EXPECT_EQ(s.GetBoundsCount(), 1);
    const char* name = nullptr;
    int count = 0;
    float v[8];
    // Room for eight floats, the four corners' x and y.
    EXPECT_TRUE(s.GetBounds(0, &name, &count, v, 8));
    EXPECT_STREQ(name, "box");
    EXPECT_EQ(count, 4);
    // Index 1 and index -1 lie outside the one box and fail.
    EXPECT_FALSE(s.GetBounds(1, &name, &count, v, 8));
    EXPECT_FALSE(s.GetBounds(-1, &name, &count, v, 8));
}

struct SShapeCase {
    const char* what;
    int kind;  // 0 point, 1 line, 2 rectangle, 3 ellipse
    float a, b, c, d;
    // The expected answer.
    bool hit;
};

TEST_F(SkeletonBounds, PreciseTestsAgainstTheSquareAround100_100) {
    // A line or rectangle wholly inside the square misses, while an ellipse of the same extent
    // hits; an ellipse of infinite extent misses where one of huge finite extent hits.
    const std::vector<SShapeCase> cases = {
        {"point inside", 0, 100, 100, 0, 0, true},
        {"point outside", 0, 111, 100, 0, 0, false},
        {"line across an edge", 1, 80, 100, 100, 100, true},
        {"line wholly inside", 1, 95, 95, 105, 105, false},
        {"rectangle crossing", 2, 105, 95, 120, 105, true},
        {"rectangle wholly inside", 2, 95, 95, 105, 105, false},
        {"rectangle wholly outside", 2, 120, 120, 130, 130, false},
        {"ellipse over the centre", 3, 95, 95, 105, 105, true},
        {"ellipse beside it", 3, 115, 95, 125, 105, false},
        {"ellipse of infinite extent", 3, -INFINITY, -INFINITY, INFINITY, INFINITY, false},
        {"ellipse of huge extent", 3, -1e30f, -1e30f, 1e30f, 1e30f, true},
    };
    for (const SShapeCase& c : cases) {
        // Each case takes a fresh, unposed animation; the collide calls take the pose as
        // arguments.
        CSkeletonAnimation s(&data);
        bool hit = false;
        switch (c.kind) {
        case 0: hit = s.CollidePoint(0, 100, 100, 1, 1, 0, c.a, c.b); break;
        case 1: hit = s.CollideLine(0, 100, 100, 1, 1, 0, c.a, c.b, c.c, c.d); break;
        case 2: hit = s.CollideRectangle(0, 100, 100, 1, 1, 0, c.a, c.b, c.c, c.d); break;
        default: hit = s.CollideEllipse(0, 100, 100, 1, 1, 0, c.a, c.b, c.c, c.d); break;
        }
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

TEST_F(SkeletonBounds, SkeletonsCollideByCrossingEdgesOnly) {
    CSkeletonAnimation a(&data), b(&data);
    // b's square at 110 overlaps a's across their edges; at 150 they are apart.
    EXPECT_TRUE(a.CollideSkeleton(0, 100, 100, 1, 1, 0, &b, 0, 110, 100, 1, 1, 0));
    EXPECT_FALSE(a.CollideSkeleton(0, 100, 100, 1, 1, 0, &b, 0, 150, 100, 1, 1, 0));
    // Nested without crossing: no collision.
    EXPECT_FALSE(a.CollideSkeleton(0, 100, 100, 1, 1, 0, &b, 0, 100, 100, 0.5f, 0.5f, 0));
}

TEST_F(SkeletonBounds, BoundingPolygonPointTestsAreStrict) {
    CSkeletonAnimation s(&data);
    s.UpdateToFrame(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    // Slot 2 is the hitbox, after body and arm.
    const spSlot* hitbox = s.m_skeleton->slots[2];
    // A point in the square's interior.
    EXPECT_TRUE(Skeleton_PointInBoundingBox(hitbox, 107, 95));
    EXPECT_FALSE(Skeleton_PointInBoundingBox(hitbox, 110, 95));  // on the edge
    EXPECT_FALSE(Skeleton_PointInBoundingBox(hitbox, 120, 95));
}

}  // namespace
