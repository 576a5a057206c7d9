// The particle built-ins through the call entry, the effects, and drawing
// (depth queries and the shape quads as the batch receives them).
#include <gtest/gtest.h>

#include <cmath>

#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Functions.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Random.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"

namespace {

// Wraps a double as a real SValue argument for the builtin calls.
SValue R(double v) { return SValue::Real(v); }

class ParticleBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Particles_Init();
        // Registers the particle builtins by name; Function_Free in TearDown removes them again.
        InitParticleFunctions();
        // A fixed seed keeps the random lifetimes and positions in the effect tests the same on
        // every run.
        Random_SetSeed(3);
    }
    void TearDown() override {
        Function_Free();
        Particles_Shutdown();
        ResetErrorRoad();
    }
};

// Twelve sample names must have strictly rising indices. The span from part_type_create to
// effect_clear must come to 64 indices.
TEST_F(ParticleBuiltins, AllSixtyFourNamesAreRegisteredInOrder) {
    const char* names[] = {"part_type_create", "part_type_color_mix", "part_type_color", "part_type_colour_mix", "part_type_colour",
                           "part_system_drawit", "part_system_create_layer", "part_system_get_layer", "part_system_layer",
                           "part_particles_create", "effect_create_above", "effect_clear"};
    int last = -1;
    for (const char* name : names) {
        int index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_GT(index, last) << name;
        last = index;
    }
    int first = -1, end = -1;
    Function_Find("part_type_create", &first);
    Function_Find("effect_clear", &end);
    EXPECT_EQ(end - first + 1, 64);
}

// The type id comes first, then the number, then the type. So part_type_step with (t, 3, 7) stores
// step number 3 and step type 7.
TEST_F(ParticleBuiltins, SettersTakeTheirArgumentsInOrder) {
    const int32_t t = int32_t(CallReal("part_type_create"));
    CallBuiltinNamed("part_type_step", {R(double(t)), R(3.0), R(7.0)});
    CallBuiltinNamed("part_type_death", {R(double(t)), R(-2.0), R(5.0)});
    const SParticleType& ty = *ParticleType_Get(t);
    EXPECT_EQ(ty.stepNumber, 3);
    EXPECT_EQ(ty.stepType, 7);
    EXPECT_EQ(ty.deathNumber, -2);
    EXPECT_EQ(ty.deathType, 5);
    // The answer is 1.0 for a live type and 0.0 for -1, which names no type.
    EXPECT_EQ(CallReal("part_type_exists", {R(double(t))}), 1.0);
    EXPECT_EQ(CallReal("part_type_exists", {R(-1.0)}), 0.0);
}

TEST_F(ParticleBuiltins, CreateColourMakesParticlesOfTheGivenColour) {
    const double t = CallReal("part_type_create");
    const double ps = CallReal("part_system_create");
    // The arguments are system, x, y, type, colour and count, so 10 particles of colour 0x0000FF
    // are made.
    CallBuiltinNamed("part_particles_create_colour", {R(ps), R(1.0), R(2.0), R(t), R(double(0x0000FF)), R(10.0)});
    EXPECT_EQ(CallReal("part_particles_count", {R(ps)}), 10.0);
    const SParticleSystem& s = *ParticleSystem_Get(int32_t(ps));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.particles[i]->colour, 0x0000FFu);
    // One past the only system names no system, so the emitter is refused with -1.
    EXPECT_EQ(CallReal("part_emitter_create", {R(ps + 1)}), -1.0);
    // The layer model is off here, so the system has no layer and moving it answers -1.
    EXPECT_EQ(CallReal("part_system_get_layer", {R(ps)}), -1.0);
    EXPECT_EQ(CallReal("part_system_layer", {R(ps), R(12345.0)}), -1.0);
}

// Kind 12 makes no particles, as the time-factor test shows. Even so, the first effect call still
// makes the below and above systems and 38 types, so the next type created gets index 38.
TEST_F(ParticleBuiltins, TheFirstEffectMakesBothSystemsAndThirtyEightTypes) {
    CallBuiltinNamed("effect_create_above", {R(12.0), R(0.0), R(0.0), R(1.0), R(0.0)});
    EXPECT_EQ(ParticleSystem_Count(), 2);
    EXPECT_EQ(CallReal("part_type_create"), 38.0);
}

TEST_F(ParticleBuiltins, ASmallExplosionIsTwentyBurstParticlesAndABlackCore) {
    // Kind 0 at size 0 is a small explosion: 20 burst particles in the given colour at speed 2,
    // then a black core particle at speed 0.
    CallBuiltinNamed("effect_create_below", {R(0.0), R(50.0), R(60.0), R(0.0), R(double(0x00FF00))});
    const int32_t below = 0;  // the below system is made first
    ASSERT_EQ(Particles_Count(below), 21);
    const SParticleSystem& s = *ParticleSystem_Get(below);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.particles[i]->colour, 0x00FF00u);
        EXPECT_FLOAT_EQ(s.particles[i]->speed, 2.0f);
    }
    EXPECT_EQ(s.particles[20]->colour, 0u);
    EXPECT_EQ(s.particles[20]->speed, 0.0f);
    CallBuiltinNamed("effect_clear");
    EXPECT_EQ(Particles_Count(below), 0);
}

TEST_F(ParticleBuiltins, EffectSizesOtherThanSmallAndLargeAreMedium) {
    for (double size : {1.0, 7.0, -3.0}) {
        // A false first argument puts the effect in system 1, the above system. Sizes 1, 7 and -3
        // all give the medium firework of 150 particles.
        ParticleEffect_Create(false, 3, int32_t(size), 0xFFFFFF, 0, 0);  // firework: 150 at medium
        EXPECT_EQ(Particles_Count(1), 150) << size;
        ParticleEffect_Clear();
    }
}

// The time factor: 30 over the measured rate when it lags the target by a
// fifth or more, else 30 over the target; 1 at 30 frames a second or below.
TEST_F(ParticleBuiltins, TheTimeFactorScalesSpeedsAndLives) {
    CRoom room;
    room.m_speed = 60;
    room.m_width = 1000;
    room.m_height = 500;
    Room_SetCurrent(&room);
    const struct {
        bool layers;
        double timerRate;
        int32_t roomSpeed, measured;
        float k;
    } cases[] = {
        {true, 60, 0, 60, 0.5f},  {true, 60, 0, 40, 0.75f}, {true, 60, 0, 25, 1.0f}, {true, 1e300, 0, 60, 0.5f},
        {false, 0, 60, 60, 0.5f}, {false, 0, 60, 50, 0.6f}, {false, 0, 60, 55, 0.5f}, {false, 0, 30, 60, 1.0f},
    };
    for (const auto& c : cases) {
        g_LayerModel = c.layers;
        Run_GameSpeed.timer.targetRate = c.timerRate;
        room.m_speed = c.roomSpeed;
        Run_Fps = c.measured;
        EXPECT_FLOAT_EQ(ParticleEffect_TimeFactor(), c.k) << c.timerRate << " " << c.roomSpeed << " " << c.measured;
    }
    // Back to no layers, room speed 60 and 60 measured, so k is 0.5 for the explosion below.
    g_LayerModel = false;
    room.m_speed = 60;
    Run_Fps = 60;
    // A large explosion at k = 0.5: the burst moves at 3.5 and lives 30 to 40 steps.
    ParticleEffect_Create(false, 0, 2, 0xFFFFFF, 10, 10);
    // Without layers the effect systems sit far below and far above.
    EXPECT_EQ(ParticleSystem_Get(0)->depth, 100000.0f);
    EXPECT_EQ(ParticleSystem_Get(1)->depth, -100000.0f);
    const SParticleSystem* above = ParticleSystem_Get(1);
    ASSERT_EQ(above->count, 21);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(above->particles[i]->speed, 3.5f);
        EXPECT_GE(above->particles[i]->lifetime, 30);
        EXPECT_LE(above->particles[i]->lifetime, 40);
    }
    ParticleEffect_Clear();
    // Rain ignores the position: drops across 1.2 room widths, above the room,
    // living 0.2 room heights over k.
    Run_Fps = 0;
    for (int n = 0; n < 20; ++n) ParticleEffect_Create(true, 10, 2, 0xFFFFFF, 5000, 5000);
    const SParticleSystem* below = ParticleSystem_Get(0);
    ASSERT_EQ(below->count, 180);
    for (int i = 0; i < below->count; ++i) {
        const SParticle& p = *below->particles[i];
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LT(p.x, 1200.0f);
        EXPECT_GE(p.y, -30.0f);
        EXPECT_LT(p.y, -10.0f);
        EXPECT_EQ(p.lifetime, 100);
    }
    // A kind outside 0 ... 11 makes nothing more.
    ParticleEffect_Clear();
    ParticleEffect_Create(true, 12, 1, 0, 0, 0);
    ParticleEffect_Create(true, -1, 1, 0, 0, 0);
    EXPECT_EQ(Particles_Count(0), 0);
    // Puts back the globals this test changed so later tests see no room and no timer rate.
    Room_SetCurrent(nullptr);
    Run_GameSpeed.timer.targetRate = 0;
}

// Lives are integers taken through float: the largest int stays the largest
// int rather than wrapping.
TEST_F(ParticleBuiltins, TheLongestLivesSaturate) {
    const int32_t t = ParticleType_Create();
    const int32_t ps = ParticleSystem_Create(-1, true);
    const struct {
        int32_t min, max, lifetime;
    } cases[] = {{2147483647, 2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1}, {20, 10, 20}};
    for (const auto& c : cases) {
        ParticleType_Life(t, c.min, c.max);
        Particles_Clear(ps);
        Particles_Create(ps, t, 1, 0, 0);
        EXPECT_EQ(ParticleSystem_Get(ps)->particles[0]->lifetime, c.lifetime) << c.min;
    }
}


TEST(ParticleDepths, TheDepthQueriesWalkTheAutomaticallyDrawnSystems) {
    Particles_Init();
    const float depths[] = {100, 0, -50, 500};
    for (float d : depths) ParticleSystem_Depth(ParticleSystem_Create(-1, true), d);
    // With automatic drawing off for system 3, its depth of 500 leaves the queries, so the maximum
    // is 100.
    ParticleSystem_AutomaticDraw(3, false);
    EXPECT_EQ(ParticleSystem_MaxDepth(), 100.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(0), -50.0f);
    // With nothing below -50, the query answers the sentinel -1000000000, which an empty table
    // also gives for the maximum.
    EXPECT_EQ(ParticleSystem_NextDepthBelow(-50), -1000000000.0f);
    Particles_Shutdown();
    EXPECT_EQ(ParticleSystem_MaxDepth(), -1000000000.0f);
}

TEST(ParticleDrawing, ShapeQuadsGoIntoTheBatchWithTheirCornersAndColourWord) {
    Particles_Init();
    const int32_t t = ParticleType_Create();
    ParticleType_Scale(t, 2, 1);
    ParticleType_Alpha1(t, 0.5f);
    ParticleType_Colour1(t, 0x123456);
    const int32_t ps = ParticleSystem_Create(-1, true);
    // The system offset of 0.5 moves the first particle to x 11.2 before it is truncated.
    ParticleSystem_Position(ps, 0.5f, 0);
    Particles_Create(ps, t, 1, 10.7f, 20.2f);
    Particles_Create(ps, t, 1, 100, 100);
    // Drawing of the system stops at this particle, so the third particle at (200, 200) gets no
    // quad.
    ParticleSystem_Get(ps)->particles[1]->lifetime = 0;  // stops the drawing of the system
    Particles_Create(ps, t, 1, 200, 200);
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    ParticleSystem_DrawIt(ps);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    int quads = 0;
    for (const SGRDrawRecord& c : g_GRDrawLog) {
        if (std::string(c.call) != "GR_Batch_Flush") continue;
        // Each quad is two triangles of six vertices, so the vertex count divides by 6.
        ASSERT_EQ(c.vertices.size() % 6, 0u);
        quads += int(c.vertices.size() / 6);
        const auto& v = c.vertices;
        // Position (11.2, 20.2) truncated to (11, 20); half sizes 64 x 32.
        EXPECT_EQ(v[0].x, 11 - 64.0f);
        EXPECT_EQ(v[0].y, 20 - 32.0f);
        EXPECT_EQ(v[2].x, 11 + 64.0f);
        EXPECT_EQ(v[2].y, 20 + 32.0f);
        // Alpha 0.5 × 255 = 127.5 is truncated to 127 in the top byte, above the 0x123456 colour.
        EXPECT_EQ(v[0].colour, (uint32_t(127) << 24) | 0x123456u);
        EXPECT_EQ(v[2].u, 1.0f);
        EXPECT_EQ(v[4].v, 1.0f);
    }
    EXPECT_EQ(quads, 1);
    GR_DrawLog_Reset();
    Particles_Shutdown();
}

}  // namespace
