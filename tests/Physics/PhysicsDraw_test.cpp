// Physics drawing as the batch sees it: the world's debug drawing (flag
// mapping, pixels, colours), one body's debug drawing (shapes and joint
// marks), and particles as textured quads (selection, frames, corner order,
// colours, rotation, reservation sizes).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_DrawLog.h"
#include "GraphicsFixture.h"
#include "PhysicsWorldFixture.h"
#include "Sprite/Sprite_Class.h"

namespace {

struct Drawn {
    int primitive;
    std::vector<SVertexPosColourTex> v;
};

template <class Draw>
std::vector<Drawn> Record(Draw draw) {
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    draw();
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    std::vector<Drawn> out;
    for (const SGRDrawRecord& c : g_GRDrawLog) out.push_back({c.primitive, c.vertices});
    return out;
}

struct Extent {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    size_t vertices = 0;
};
Extent ExtentOf(const std::vector<Drawn>& drawn, int primitive) {
    Extent e;
    for (const Drawn& d : drawn) {
        if (d.primitive != primitive) continue;
        for (const SVertexPosColourTex& v : d.v) {
            e.left = std::min(e.left, v.x);
            e.right = std::max(e.right, v.x);
            e.top = std::min(e.top, v.y);
            e.bottom = std::max(e.bottom, v.y);
            ++e.vertices;
        }
    }
    return e;
}

class PhysicsDraw : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        GraphicsLog_Start();
        GR_Colour_Reset();
    }
    void TearDown() override {
        GR_Colour_Reset();
        PhysicsRoom::TearDown();
    }
    static SValue R(double v) { return SValue::Real(v); }
};

TEST_F(PhysicsDraw, WorldDebugDrawingMapsScriptFlags) {
    const int32_t object = world.AddObject("crate");
    Box(object, 100, 100, 5, 5, 1);  // 1 metre wide at scale 0.1
    // Bounding boxes and centres of mass alone draw lines; obb and core
    // shapes have no kit counterpart and draw nothing.
    struct Case {
        uint32_t flags;
        bool triangles, lines;
    };
    const Case cases[] = {{16, false, false}, {32, false, false}, {1, true, false}, {8, false, true},
                          {4, false, true},   {2, false, false},  {0, false, false}};
    for (const Case& c : cases) {
        const auto drawn = Record([&] { CallBuiltinNamed("physics_world_draw_debug", {R(c.flags)}); });
        EXPECT_EQ(ExtentOf(drawn, GR_PRIM_TRIANGLELIST).vertices > 0, c.triangles) << c.flags;
        EXPECT_EQ(ExtentOf(drawn, GR_PRIM_LINELIST).vertices > 0, c.lines) << c.flags;
    }
    // The shape in pixels, in the kit's colour for an awake dynamic body
    // (0.9, 0.7, 0.7): each component times 256, low 8 bits.
    const auto drawn = Record([&] { CallBuiltinNamed("physics_world_draw_debug", {R(1 | 2)}); });
    const Extent e = ExtentOf(drawn, GR_PRIM_TRIANGLELIST);
    EXPECT_NEAR(e.right - e.left, 10.0f, 1e-3f);
    EXPECT_NEAR(e.left, 95.0f, 0.02f);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].v[0].colour & 0xFFFFFFu, 0xB3B3E6u);
    // The flags went back to 0: a later call with no mapped flag draws nothing.
    EXPECT_TRUE(Record([&] { CallBuiltinNamed("physics_world_draw_debug", {R(16)}); }).empty());
}

TEST_F(PhysicsDraw, BodyDebugDrawingOutlinesShapesAroundTheOriginAndMarksJoints) {
    const int32_t object = world.AddObject("ball");
    CInstance* ball = world.Create(object, 200, 150);
    Bind(CircleDefinition(16, 1), ball);
    CInstance* anchor = Box(object, 300, 150, 4, 4, 0);
    CallBuiltinNamed("physics_joint_revolute_create",
                     {R(ball->id), R(anchor->id), R(250), R(120), R(0), R(0), R(0), R(0), R(0), R(0), R(0)});
    draw_set_colour_native(0x00FF00);
    const auto drawn = Record([&] { CallBuiltinNamed("physics_draw_debug", {}, ball); });
    // The circle: 32 pixels across, around the body origin.
    Extent circle;
    std::vector<SVertexPosColourTex> lines;
    for (const Drawn& d : drawn) {
        if (d.primitive == GR_PRIM_LINELIST) {
            lines.insert(lines.end(), d.v.begin(), d.v.end());
            continue;
        }
        for (const SVertexPosColourTex& v : d.v) {
            circle.left = std::min(circle.left, v.x);
            circle.right = std::max(circle.right, v.x);
            EXPECT_EQ(v.colour & 0xFFFFFFu, 0x00FF00u) << "the current draw colour";
        }
    }
    EXPECT_NEAR(circle.right - circle.left, 32.0f, 1.0f);
    EXPECT_NEAR((circle.right + circle.left) / 2, 200.0f, 1.0f);
    // The revolute joint: an X of 4 pixels through its anchor.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0].x, 248.0f, 0.02f);
    EXPECT_NEAR(lines[0].y, 118.0f, 0.02f);
    EXPECT_NEAR(lines[1].x, 252.0f, 0.02f);
    EXPECT_NEAR(lines[1].y, 122.0f, 0.02f);
    EXPECT_NEAR(lines[2].y, 122.0f, 0.02f);
    EXPECT_NEAR(lines[3].y, 118.0f, 0.02f);
    // An instance without a body draws nothing.
    CInstance* plain = world.Create(object, 0, 0);
    EXPECT_TRUE(Record([&] { CallBuiltinNamed("physics_draw_debug", {}, plain); }).empty());
}

// A 2-frame 8 x 8 sprite on a 16 x 8 page, origin (2, 3); frame 1 has a
// target offset of (1, 1).
struct ParticleSprite {
    CBitmap32* sheet = GR_Bitmap32_CreateFilled(16, 8, 0xFFFFFF);
    int page = GR_Texture_CreateFromBitmap(sheet);
    CSprite sprite;
    ParticleSprite() {
        sprite.m_width = sprite.m_height = 8;
        sprite.m_xOrigin = 2;
        sprite.m_yOrigin = 3;
        sprite.m_numFrames = 2;
        sprite.m_frames.push_back(TPE_CreateOwn(STexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)}));
        sprite.m_frames.push_back(TPE_CreateOwn(STexturePageEntry{8, 0, 8, 8, 1, 1, 0, 6, 8, 8, int16_t(page)}));
        sprite.m_ownEntries = true;
    }
    ~ParticleSprite() {
        sprite.Clear();
        GR_Texture_Free(page);
        delete sheet;
    }
};

TEST_F(PhysicsDraw, ParticlesInTheirOwnColoursAtTheFramesSize) {
    ParticleSprite s;
    physics->SetGravity(0, 0);
    CallReal("physics_particle_create", {R(0), R(100), R(50), R(0), R(0), R(0x0000FF), R(1), R(3)});
    CallReal("physics_particle_create", {R(4), R(200), R(50), R(0), R(0), R(0x00FF00), R(0.5), R(3)});
    CallReal("physics_particle_create", {R(8), R(300), R(50), R(0), R(0), R(0xFF0000), R(1), R(7)});
    struct Case {
        uint32_t mask;
        int32_t category;
        size_t quads;
    };
    const Case cases[] = {{0, 0, 1}, {4, 0, 2}, {12, 0, 3}, {12, 3, 2}, {8, 3, 1}, {0xFFFFFFFF, 9, 0}};
    for (const Case& c : cases) {
        const auto drawn = Record([&] { physics->DrawParticles(c.mask, c.category, &s.sprite, 0); });
        size_t vertices = 0;
        for (const Drawn& d : drawn) vertices += d.v.size();
        EXPECT_EQ(vertices, c.quads * 6) << c.mask << " " << c.category;
    }
    // Frame -1 is the last frame: its target offset and its stored-back width of 1.
    const auto drawn = Record([&] { physics->DrawParticles(0xFFFFFFFF, 0, &s.sprite, -1); });
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].v.size(), 18u);
    EXPECT_EQ(drawn[0].primitive, GR_PRIM_TRIANGLELIST);
    EXPECT_EQ(TPE_Get(s.sprite.m_frames[1])->cropW, 1);
    const SVertexPosColourTex* v = drawn[0].v.data();
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    const float xs[6] = {99, 100, 100, 100, 99, 99}, ys[6] = {48, 48, 54, 54, 54, 48};
    const float us[6] = {0.5f, 1, 1, 1, 0.5f, 0.5f}, vs[6] = {0, 0, 1, 1, 1, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
        EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
        EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
        EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
        EXPECT_EQ(v[k].colour, 0xFF0000FFu) << "red, green, blue, alpha bytes";
    }
    EXPECT_EQ(v[6].colour, 0x7F00FF00u);
}

TEST_F(PhysicsDraw, ParticlesScaledRotatedAndTintedWithOneColour) {
    ParticleSprite s;
    CallReal("physics_particle_create", {R(0), R(100), R(50), R(0), R(0), R(0), R(1), R(0)});
    struct Case {
        float angle, alpha;
        uint32_t alphaByte;
        // top-left corner
        float x, y;
    };
    // Extents: L = 2 * 2, T = 3 * 1, R = 8 * 2 - 4, B = 8 - 3.
    const Case cases[] = {
        {0.0f, 1.5f, 255, 96, 47},
        {0.0005f, -1.0f, 0, 96, 47},
        {1.5707964f, 0.5f, 127, 97, 54},  // a quarter turn: (dx, dy) -> (dy, -dx)
    };
    for (const Case& c : cases) {
        const auto drawn = Record([&] { physics->DrawParticlesExt(0, 0, &s.sprite, 0, 2, 1, c.angle, 0x123456, c.alpha); });
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0].v.size(), 6u);
        EXPECT_NEAR(drawn[0].v[0].x, c.x, 1e-3f) << c.angle;
        EXPECT_NEAR(drawn[0].v[0].y, c.y, 1e-3f) << c.angle;
        EXPECT_EQ(drawn[0].v[0].colour, c.alphaByte << 24 | 0x123456u) << c.alpha;
    }
}

// Whole quads in chunks of the largest multiple of 6 the batch holds; the
// extended form in one reservation.
TEST_F(PhysicsDraw, ReservationSizes) {
    ParticleSprite s;
    for (int i = 0; i < 5000; ++i) physics->m_pParticles->CreateParticle(0, b2Vec2(float(i % 100), float(i / 100)),
                                                                        b2Vec2(0, 0), {255, 255, 255, 255}, 0);
    std::vector<size_t> sizes;
    for (const Drawn& d : Record([&] { physics->DrawParticles(0, 0, &s.sprite, 0); })) sizes.push_back(d.v.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{16380, 13620}));
    sizes.clear();
    for (const Drawn& d : Record([&] { physics->DrawParticlesExt(0, 0, &s.sprite, 0, 1, 1, 0, 0, 1); }))
        sizes.push_back(d.v.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{30000}));
}

}  // namespace
