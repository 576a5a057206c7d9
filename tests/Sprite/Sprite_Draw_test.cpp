// Drawing sprites: which frame each form draws, what reaches the textured-quad
// routines, and which sprites the view culling skips. Read through the draw
// recorder of the graphics stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <cmath>
#include <string>

#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Platform/Angle.h"
#include "Sprite/Sprite_Class.h"

namespace {

// A 4-frame 16 x 16 bitmap sprite with its origin at the centre (radius 12),
// one page entry per frame, and a view over the phone display.
struct SpriteScene {
    CBitmap32* sheet = GR_Bitmap32_CreateFilled(64, 16, 0xFFFFFF);
    int page = GR_Texture_CreateFromBitmap(sheet);
    CSprite sprite;
    SpriteScene() {
        sprite.m_width = sprite.m_height = 16;
        sprite.m_xOrigin = sprite.m_yOrigin = 8;
        sprite.m_numFrames = 4;
        sprite.m_pName = "spr_test";
        for (int16_t i = 0; i < 4; ++i) sprite.m_frames.push_back(TPE_CreateOwn(STexturePageEntry{int16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)}));
        sprite.m_ownEntries = true;
        sprite.m_radius = sprite.ComputeRadius();
        GR_ViewBounds = SViewBounds{0, 0, 320, 568};
        GR_ViewBoundsStale = false;
        D3D_Mode = false;
        GR_ProjectionState.customOrtho = false;
        g_ArchiveGeneration2 = false;
        g_GRDrawLogOn = true;
        GR_DrawLog_Reset();
    }
    ~SpriteScene() {
        sprite.Clear();
        GR_Texture_Free(page);
        delete sheet;
        g_GRDrawLogOn = false;
        g_ArchiveGeneration2 = false;
        D3D_Mode = false;
    }
    // The frame the last recorded draw used; -1 when nothing was drawn.
    int LastFrame() const {
        if (Draws() == 0) return -1;
        for (int i = 0; i < 4; ++i)
            if (Quad(Draws() - 1).entry == sprite.m_frames[size_t(i)]) return i;
        return -2;
    }
    // The quad calls logged (the batches they went into are logged at their flushes).
    static std::vector<const SGRDrawRecord*> Quads() {
        std::vector<const SGRDrawRecord*> quads;
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (strcmp(r.call, "GR_Batch_Flush") != 0) quads.push_back(&r);
        return quads;
    }
    static size_t Draws() { return Quads().size(); }
    static const SGRDrawRecord& Quad(size_t i) { return *Quads().at(i); }
};

}  // namespace

TEST(SpriteDraw, EachFormPicksItsFrame) {
    SpriteScene s;
    CInstanceWorld world;
    CInstance* inst = world.Loose();
    inst->x = inst->y = 100;
    inst->imageXScale = inst->imageYScale = 1;
    inst->imageAlpha = 1;
    const struct {
        const char* form;
        float position;
        int frame;
    } cases[] = {
        {"Draw", 0.0f, 0},      {"Draw", 1.9f, 1},      {"Draw", 5.0f, 1},
        {"Draw", -0.5f, 3},     // floor -1, wrapped
        {"Draw", -4.0f, 0},     {"Instance", -0.5f, 0},  // truncation toward zero
        {"Instance", 2.7f, 2},  {"Instance", -1.5f, 3},  {"Stretched", -1.0f, 3},
        {"Simple", 6.0f, 2},    {"Part", -5.0f, 3},      {"General", 9.0f, 1},
        {"Tiled", 3.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.position));
        GR_DrawLog_Reset();
        const std::string form = c.form;
        const int frame = int(c.position);
        if (form == "Draw") s.sprite.Draw(0xFFFFFF, c.position, 100, 100, 1, 1, 0, 1);
        if (form == "Instance") {
            inst->imageIndex = c.position;
            s.sprite.DrawInstance(inst);
        }
        if (form == "Stretched") s.sprite.DrawStretched(frame, 0xFFFFFF, 10, 10, 32, 8, 1);
        if (form == "Simple") s.sprite.DrawSimple(frame, 100, 100);
        if (form == "Part") s.sprite.DrawPart(frame, 0xFFFFFF, 0, 0, 8, 8, 100, 100, 1, 1, 1);
        if (form == "General") s.sprite.DrawGeneral(frame, 1, 2, 3, 4, 0, 0, 8, 8, 100, 100, 1, 1, 0, 1);
        if (form == "Tiled") s.sprite.DrawTiled(frame, true, false, 0xFFFFFF, 0, 100, 1, 1, 0, 0, 320, 568, 1);
        EXPECT_EQ(s.LastFrame(), c.frame);
    }
}

TEST(SpriteDraw, ArgumentsReachTheQuadRoutines) {
    SpriteScene s;
    // Draw: the origin, the scales, the angle in radians, the alpha.
    s.sprite.Draw(0x123456, 0, 50, 60, 2, -1, 90, 0.5f);
    ASSERT_EQ(s.Draws(), 1u);
    const SGRDrawRecord& d = SpriteScene::Quad(0);
    EXPECT_STREQ(d.call, "GR_TPE_Draw");
    EXPECT_EQ(d.colours[0], 0x123456u);
    const float draw[] = {8, 8, 50, 60, 2, -1, 90 * kDegToRad, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(d.args[i], draw[i]) << i;
    // Simple: the top-left corner, the origin taken off.
    s.sprite.DrawSimple(0, 50, 60);
    EXPECT_STREQ(SpriteScene::Quad(1).call, "GR_TPE_DrawSimple");
    EXPECT_FLOAT_EQ(SpriteScene::Quad(1).args[0], 42);
    EXPECT_FLOAT_EQ(SpriteScene::Quad(1).args[1], 52);
    // Stretched: scales from the wanted size, origin 0, angle 0.
    s.sprite.DrawStretched(0, 0xFFFFFF, 10, 20, 32, 8, 1);
    const float stretched[] = {0, 0, 10, 20, 2, 0.5f, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(SpriteScene::Quad(2).args[i], stretched[i]) << i;
    // Nothing for an empty size.
    s.sprite.DrawStretched(0, 0xFFFFFF, 10, 20, 0, 8, 1);
    s.sprite.DrawStretched(0, 0xFFFFFF, 10, 20, 8, -1, 1);
    EXPECT_EQ(s.Draws(), 3u);
    // General: the four colours in order and the angle in radians.
    s.sprite.DrawGeneral(0, 1, 2, 3, 4, 2, 3, 8, 9, 100, 100, 1, 1, 45, 1);
    const SGRDrawRecord& g = SpriteScene::Quad(3);
    EXPECT_STREQ(g.call, "GR_TPE_DrawGeneral");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.colours[i], uint32_t(i + 1));
    EXPECT_FLOAT_EQ(g.args[8], 45 * kDegToRad);
    // A sprite with textures of its own instead of page entries draws its texture.
    CSprite own;
    own.m_width = own.m_height = 16;
    own.m_numFrames = 2;
    own.m_textures = {s.page, s.page};
    own.m_radius = own.ComputeRadius();
    own.Draw(0xFFFFFF, 1, 100, 100, 1, 1, 0, 1);
    EXPECT_STREQ(SpriteScene::Quad(SpriteScene::Draws() - 1).call, "GR_Texture_Draw");
    EXPECT_EQ(SpriteScene::Quad(SpriteScene::Draws() - 1).texture, s.page);
    own.m_textures.clear();
}

TEST(SpriteDraw, CullingByTheScaledRadius) {
    SpriteScene s;  // radius 12, view 0..320 x 0..568
    const struct {
        float x, y, xs, ys;
        bool drawn;
    } cases[] = {
        {100, 100, 1, 1, true},
        {-10, 100, 1, 1, true},    // the origin is outside, the radius reaches in
        {-13, 100, 1, 1, false},
        {-20, 100, 2, 1, true},    // scaled radius 24
        {-20, 100, -2, 1, true},   // mirrored: as large as unmirrored
        {100, -30, 1, -3, true},   // upside down, radius 36
        {100, 610, -1, -1, false},
        {335, 100, -1.5f, 1, true},    // scaled radius 18 around the origin
        {340, 100, -1.5f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " scale " << c.xs << "," << c.ys);
        GR_DrawLog_Reset();
        s.sprite.Draw(0xFFFFFF, 0, c.x, c.y, c.xs, c.ys, 0, 1);
        EXPECT_EQ(s.Draws(), c.drawn ? 1u : 0u);
    }
    // The simple form culls by the unscaled radius.
    GR_DrawLog_Reset();
    s.sprite.DrawSimple(0, -12, 100);
    s.sprite.DrawSimple(0, -13, 100);
    EXPECT_EQ(s.Draws(), 1u);
}

TEST(SpriteDraw, WhenCullingStandsAside) {
    SpriteScene s;
    // In 3-D mode Draw never culls, the simple form still does.
    D3D_Mode = true;
    s.sprite.Draw(0xFFFFFF, 0, -500, -500, 1, 1, 0, 1);
    s.sprite.DrawSimple(0, -500, -500);
    EXPECT_EQ(s.Draws(), 1u);
    D3D_Mode = false;
    // A projection set by a script turns culling off for both.
    GR_DrawLog_Reset();
    GR_ProjectionState.customOrtho = true;
    s.sprite.Draw(0xFFFFFF, 0, -500, -500, 1, 1, 0, 1);
    s.sprite.DrawSimple(0, -500, -500);
    s.sprite.DrawGeneral(0, 1, 1, 1, 1, 0, 0, 16, 16, -500, -500, 1, 1, 0, 1);
    EXPECT_EQ(s.Draws(), 3u);
    GR_ProjectionState.customOrtho = false;
    // A newer archive drawing through a camera that is not 2-D draws culled sprites after all.
    GR_DrawLog_Reset();
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->m_is2D = false;
    g_CameraManager.SetActiveCamera(camera->GetID());
    s.sprite.Draw(0xFFFFFF, 0, -500, -500, 1, 1, 0, 1);
    EXPECT_EQ(s.Draws(), 0u) << "older archives keep culling";
    g_ArchiveGeneration2 = true;
    s.sprite.Draw(0xFFFFFF, 0, -500, -500, 1, 1, 0, 1);
    EXPECT_EQ(s.Draws(), 1u);
    camera->m_is2D = true;
    s.sprite.Draw(0xFFFFFF, 0, -500, -500, 1, 1, 0, 1);
    EXPECT_EQ(s.Draws(), 1u) << "a 2-D camera culls";
    g_CameraManager.Reset();
    // A stale view rectangle is refreshed first: here from a view at 1000, 1000.
    GR_DrawLog_Reset();
    GR_SetCullRect(1000, 1000, 100, 100, 0);
    GR_MarkViewBoundsDirty();
    s.sprite.Draw(0xFFFFFF, 0, 1050, 1050, 1, 1, 0, 1);
    s.sprite.Draw(0xFFFFFF, 0, 50, 50, 1, 1, 0, 1);
    ASSERT_EQ(s.Draws(), 1u);
    EXPECT_FLOAT_EQ(SpriteScene::Quad(0).args[2], 1050);
}

TEST(SpriteDraw, GeneralPartsCullByACircleThatFollowsMirroring) {
    SpriteScene s;  // view 0..320
    const struct {
        float x, y, xs, ys, angle;
        bool drawn;
    } cases[] = {
        {100, 100, 1, 1, 0, true},
        {340, 100, 1, 1, 0, false},    // wholly right of the view
        {340, 100, -2, 1, 0, true},    // mirrored: the part runs left, back into the view
        {330, 300, -1, -1, 0, true},   // both scales negative: 314..330 is in view
        {-20, 100, 1, 1, 180, false},  // turned half round: it runs left, away from the view
        {330, 300, 1, 1, 180, true},   // ... and here back into it
        {100, -20, 1, 1, 90, false},   // turned a quarter: it runs up from y = -20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " scale " << c.xs << "," << c.ys << " angle " << c.angle);
        GR_DrawLog_Reset();
        s.sprite.DrawGeneral(0, 1, 1, 1, 1, 0, 0, 16, 16, c.x, c.y, c.xs, c.ys, c.angle, 1);
        EXPECT_EQ(s.Draws(), c.drawn ? 1u : 0u);
    }
}

TEST(SpriteDraw, FailuresCostOneLineAndNothingElse) {
    SpriteScene s;
    LogLines log;
    // The frames' entries go (the sprite keeps stale handles): every frame fails to draw.
    for (TPE e : s.sprite.m_frames) TPE_Free(e);
    s.sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    s.sprite.DrawSimple(1, 100, 100);
    s.sprite.DrawPart(2, 0xFFFFFF, 0, 0, 4, 4, 100, 100, 1, 1, 1);
    EXPECT_EQ(log.Count("Error attempting to draw sprite spr_test"), 3);
    EXPECT_EQ(s.Draws(), 0u);
    s.sprite.m_frames.clear();
    s.sprite.m_ownEntries = false;
    // A sprite drawn from a freed texture of its own fails the same way.
    s.sprite.m_textures = {s.page};
    GR_Texture_Free(s.page);
    s.page = -1;
    s.sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    EXPECT_EQ(log.Count("Error attempting to draw sprite spr_test"), 4);
    s.sprite.m_textures = {-1};
    // Without frames, or of a kind the bitmap forms do not draw: nothing, silently.
    CSprite empty;
    empty.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    empty.DrawStretched(0, 0xFFFFFF, 0, 0, 10, 10, 1);
    s.sprite.m_kind = SPRITE_VECTOR;
    s.sprite.DrawPart(0, 0xFFFFFF, 0, 0, 4, 4, 100, 100, 1, 1, 1);
    s.sprite.DrawGeneral(0, 1, 1, 1, 1, 0, 0, 4, 4, 100, 100, 1, 1, 0, 1);
    s.sprite.m_kind = SPRITE_SKELETON;
    s.sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    s.sprite.DrawStretched(0, 0xFFFFFF, 0, 0, 10, 10, 1);
    s.sprite.m_kind = SPRITE_BITMAP;
    EXPECT_EQ(log.Count("Error attempting"), 4);
    EXPECT_EQ(s.Draws(), 0u);
}
