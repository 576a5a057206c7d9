// Drawing particle systems as the graphics stand-in sees it: blend switches in
// the GL call log, draw order and shape quads in the batches, sprite frames and
// embedded shape images in the textured-quad records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_TextureGroups.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/GL_Calls.h"
#include "GraphicsFixture.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

class ParticleDraw : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        Particles_Init();
        GR_ViewBounds = SViewBounds{0, 0, 320, 568};
        GR_ViewBoundsStale = false;
        D3D_Mode = false;
        GR_ProjectionState.customOrtho = false;
    }
    void TearDown() override {
        g_GRDrawLogOn = false;
        GR_DrawLog_Reset();
        Particles_Shutdown();
        GR_SetBlendMode(0);
        g_GPUState.Apply();
    }
    // The system drawn whole, its batches flushed, with the draw log on.
    static void Draw(int32_t ps) {
        GR_DrawLog_Reset();
        GLC_ClearLog();
        g_GRDrawLogOn = true;
        ParticleSystem_DrawIt(ps);
        GR_Batch_Flush();
        g_GRDrawLogOn = false;
    }
    static std::vector<const SGRDrawRecord*> Batches() {
        std::vector<const SGRDrawRecord*> out;
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (std::strcmp(r.call, "GR_Batch_Flush") == 0) out.push_back(&r);
        return out;
    }
    static std::vector<const SGRDrawRecord*> Quads() {
        std::vector<const SGRDrawRecord*> out;
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (std::strcmp(r.call, "GR_Batch_Flush") != 0) out.push_back(&r);
        return out;
    }
    // The blend switches and draws of the GL log: "add", "normal", or the
    // vertex count of a draw.
    static std::vector<std::string> BlendAndDraws() {
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i) {
            if (std::strcmp(calls[i].name, "glBlendFuncSeparate") == 0) {
                // One mode change sends the factors more than once: keep the change.
                const std::string mode = calls[i].args[1] == GL_ONE ? "add" : calls[i].args[1] == GL_ONE_MINUS_SRC_ALPHA ? "normal" : "other";
                if (out.empty() || out.back() != mode) out.push_back(mode);
            }
            if (std::strcmp(calls[i].name, "glDrawArrays") == 0) out.push_back(std::to_string(int(calls[i].args[2])));
        }
        return out;
    }
};

TEST_F(ParticleDraw, TheBlendModeSwitchesOnlyWhereTheAdditiveFlagChanges) {
    const int32_t add = ParticleType_Create(), plain = ParticleType_Create();
    ParticleType_Blend(add, true);
    const int32_t ps = ParticleSystem_Create(-1, true);
    Particles_Create(ps, add, 3, 50, 50);
    Particles_Create(ps, plain, 2, 50, 50);
    Draw(ps);
    // Additive before the first, normal before the fourth; nothing after.
    EXPECT_EQ(BlendAndDraws(), (std::vector<std::string>{"add", "18", "normal", "12"}));
    // Drawn new to old the plain ones come first: one switch, and normal again
    // once the system is done.
    ParticleSystem_DrawOrder(ps, false);
    Draw(ps);
    EXPECT_EQ(BlendAndDraws(), (std::vector<std::string>{"12", "add", "18", "normal"}));
    // A mode set by the game that is neither normal nor additive is left to
    // the additive particles; the plain ones are drawn in it too.
    GR_SetBlendMode(2);
    g_GPUState.Apply();
    Draw(ps);
    EXPECT_EQ(BlendAndDraws(), (std::vector<std::string>{"30", "normal"}));
    // When the game left it additive, plain particles switch it to normal.
    GR_SetBlendMode(1);
    g_GPUState.Apply();
    ParticleSystem_DrawOrder(ps, true);
    Draw(ps);
    EXPECT_EQ(BlendAndDraws(), (std::vector<std::string>{"18", "normal", "12"}));
}

TEST_F(ParticleDraw, TheDrawOrderAndTheEarlyStops) {
    const int32_t t = ParticleType_Create();
    const int32_t ps = ParticleSystem_Create(-1, true);
    for (int i = 0; i < 3; ++i) Particles_Create(ps, t, 1, 10.0f + 100.0f * float(i), 40);
    const auto firstX = [] {
        std::vector<float> xs;
        for (const SGRDrawRecord* b : Batches())
            for (size_t k = 0; k < b->vertices.size(); k += 6) xs.push_back(b->vertices[k].x + 32.0f);
        return xs;
    };
    Draw(ps);
    EXPECT_EQ(firstX(), (std::vector<float>{10, 110, 210}));
    ParticleSystem_DrawOrder(ps, false);
    Draw(ps);
    EXPECT_EQ(firstX(), (std::vector<float>{210, 110, 10}));
    ParticleSystem_DrawOrder(ps, true);
    // A particle of a destroyed type is skipped; a shape outside 0 ... 13 or a
    // lifetime below 1 ends the system's drawing there.
    struct Case {
        const char* what;
        int shape, lifetime;
        bool destroyType;
        std::vector<float> drawn;
    } cases[] = {
        {"skipped", 0, 100, true, {10, 210}},
        {"shape 14", 14, 100, false, {10}},
        {"shape -1", -1, 100, false, {10}},
        {"lifetime 0", 0, 0, false, {10}},
    };
    const int32_t other = ParticleType_Create();
    for (const Case& c : cases) {
        ParticleType_Destroy(other);
        ASSERT_EQ(ParticleType_Create(), other);
        ParticleType_Shape(other, c.shape);
        SParticle* middle = ParticleSystem_Get(ps)->particles[1];
        middle->type = other;
        middle->lifetime = c.lifetime;
        if (c.destroyType) ParticleType_Destroy(other);
        ParticleType_Blend(t, true);  // the blend mode is normal after a stop too
        Draw(ps);
        EXPECT_EQ(firstX(), c.drawn) << c.what;
        EXPECT_EQ(g_GPUState.GetRenderState(RS_DESTBLEND), 6) << c.what;
        ParticleType_Blend(t, false);
        if (c.destroyType) {
            ASSERT_EQ(ParticleType_Create(), other);
        }
    }
}

TEST_F(ParticleDraw, SpriteParticlesSpreadTheirFramesOverTheLife) {
    Sprite_Init();
    std::vector<uint32_t> pixels(64 * 16, 0xFFFFFFFF);
    const int sprite = Sprite_AddFromPixels(pixels.data(), 64, 16, 4, false, false, 8, 8);
    ASSERT_GE(sprite, 0);
    CSprite* s = Sprite_Get(sprite);
    ASSERT_EQ(s->m_numFrames, 4);
    const auto frameOf = [&](const SGRDrawRecord* r) {
        for (int f = 0; f < 4; ++f) {
            const TextureRef ref = s->GetTexture(f);
            if (ref.IsEntry() ? r->entry == ref.entry : r->texture == ref.texture) return f;
        }
        return -1;
    };
    const int32_t t = ParticleType_Create();
    ParticleType_Sprite(t, sprite, true, true, false);
    ParticleType_Colour1(t, 0x00FF00);
    const int32_t ps = ParticleSystem_Create(-1, true);
    ParticleSystem_Position(ps, 5, 0);
    Particles_Create(ps, t, 1, 100, 100);
    SParticle* p = ParticleSystem_Get(ps)->particles[0];
    ASSERT_EQ(p->lifetime, 100);
    const struct {
        int age, frame;
    } stretched[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}, {99, 3}};
    for (const auto& c : stretched) {
        p->age = c.age;
        Draw(ps);
        ASSERT_EQ(Quads().size(), 1u) << c.age;
        EXPECT_EQ(frameOf(Quads()[0]), c.frame) << c.age;
        EXPECT_EQ(Quads()[0]->colours[0], 0x00FF00u);
    }
    // Animated without stretch: start image + age, wrapping round the frames;
    // not animated: the start image.
    ParticleType_Sprite(t, sprite, true, false, false);
    p->age = 6;
    Draw(ps);
    EXPECT_EQ(frameOf(Quads()[0]), 2);
    ParticleType_Sprite(t, sprite, false, false, false);
    p->startImage = 3;
    Draw(ps);
    EXPECT_EQ(frameOf(Quads()[0]), 3);
    // Ages near the int limit neither overflow nor stop the drawing.
    ParticleType_Sprite(t, sprite, true, false, true);
    p->startImage = 9999;
    p->lifetime = 2147483647;
    p->age = 2147483646;
    Draw(ps);
    EXPECT_EQ(Quads().size(), 1u);
    // A sprite without frames ends the drawing of the system.
    s->m_numFrames = 0;
    Particles_Create(ps, ParticleType_Create(), 1, 50, 50);
    Draw(ps);
    EXPECT_TRUE(g_GRDrawLog.empty());
    s->m_numFrames = 4;
    Sprite_Free();
}

TEST_F(ParticleDraw, AnEmbeddedImageNamedForTheShapeIsDrawnCentred) {
    using namespace vntools;
    ArchiveWriter w;
    w.AddString("fx_pt_shape_disk_large");
    const int entry = w.AddTexturePage(STexturePageEntry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 0});
    w.AddRawChunk("EMBI", std::vector<uint8_t>(16, 0));
    FixtureArchive a(w);
    const uint32_t base = w.ChunkDataOffset("EMBI");
    const uint32_t words[4] = {1, 1, w.StringOffset("fx_pt_shape_disk_large"), w.TexturePageOffset(entry)};
    for (uint32_t i = 0; i < 4; ++i) a.Put32(base + 4 * i, words[i]);
    ASSERT_TRUE(EmbeddedImages_Load(a.Chunk("EMBI")));
    ParticleShapes_FindEmbedded();
    EXPECT_NE(ParticleShapes_Embedded(1), nullptr);
    EXPECT_EQ(ParticleShapes_Embedded(0), nullptr);

    const int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 1);
    ParticleType_Scale(t, 2, 3);
    ParticleType_Orientation(t, 90, 90, 0, 0, false);
    ParticleType_Alpha1(t, 0.25f);
    const int32_t ps = ParticleSystem_Create(-1, true);
    Particles_Create(ps, t, 1, 40.5f, 60);
    Draw(ps);
    ASSERT_EQ(Quads().size(), 1u);
    const SGRDrawRecord& q = *Quads()[0];
    EXPECT_TRUE(q.entry == *ParticleShapes_Embedded(1));
    // Origin (32, 32), the exact position, the scales, the angle in radians.
    const float expected[] = {32, 32, 40.5f, 60, 2, 3};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(q.args[k], expected[k]) << k;
    EXPECT_NEAR(q.args[6], 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(q.alpha, 0.25f);
    EmbeddedImages_Load(SChunk{});
    ParticleShapes_FindEmbedded();
    EXPECT_EQ(ParticleShapes_Embedded(1), nullptr);
}

// Drawn angle and size wiggle with the particle's age and seed; the stored
// values stay.
TEST_F(ParticleDraw, WigglesShapeOnlyTheDrawnAngleAndSize) {
    const int32_t t = ParticleType_Create();
    ParticleType_Size(t, 1, 1, 0, 0.5f);
    ParticleType_Orientation(t, 0, 0, 0, 40, false);
    const int32_t ps = ParticleSystem_Create(-1, true);
    Particles_Create(ps, t, 1, 100, 100);
    SParticle* p = ParticleSystem_Get(ps)->particles[0];
    p->seed = 0;
    struct Case {
        int age;
        float halfWidth;  // 32 x drawn size
        bool turned;
    } cases[] = {
        // age 0: size k = 0, t = 0 -> 1 - 0.5; angle k = 0 -> -40 degrees.
        {0, 16, true},
        // age 4: size t = 1 -> size 1; angle t = 1 -> 0, unrotated.
        {4, 32, false},
        // age 8: size t = 2 -> 1.5.
        {8, 48, true},
        // age 12: k = 12, t = 3 folded to 1.
        {12, 32, false},
    };
    for (const Case& c : cases) {
        p->age = c.age;
        Draw(ps);
        ASSERT_EQ(Batches().size(), 1u);
        const auto& v = Batches()[0]->vertices;
        if (c.turned) {
            EXPECT_NE(v[0].y, v[1].y) << c.age;
        } else {
            EXPECT_FLOAT_EQ(v[0].x, 100 - c.halfWidth) << c.age;
            EXPECT_FLOAT_EQ(v[1].x, 100 + c.halfWidth) << c.age;
            EXPECT_EQ(v[0].y, v[1].y) << c.age;
        }
    }
    EXPECT_EQ(p->size, 1.0f);
    EXPECT_EQ(p->angle, 0.0f);
}

// Rooms without layers: the systems at a depth within 0.01, in table order,
// when drawn automatically.
TEST_F(ParticleDraw, SystemsAtADepthAreDrawnInTableOrder) {
    const int32_t t = ParticleType_Create();
    const float depths[] = {100, 0, 100.004f, -50, 100};
    for (int i = 0; i < 5; ++i) {
        const int32_t ps = ParticleSystem_Create(-1, true);
        ParticleSystem_Depth(ps, depths[i]);
        Particles_Create(ps, t, 1, 10.0f * float(i + 1), 0);
    }
    ParticleSystem_AutomaticDraw(4, false);
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    ParticleSystem_DrawAtDepth(100.005f);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    std::vector<float> xs;
    for (const SGRDrawRecord* b : Batches())
        for (size_t k = 0; k < b->vertices.size(); k += 6) xs.push_back(b->vertices[k].x + 32.0f);
    EXPECT_EQ(xs, (std::vector<float>{10, 30}));
    EXPECT_EQ(ParticleSystem_MaxDepth(), 100.004f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(100.004f), 100.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(0), -50.0f);
}

}  // namespace
