// Particle systems: the slot table, particle creation and its console lines,
// emitters with their regions and distributions, and the update step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Debug/Profiler.h"
#include "ErrorCapture.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

namespace {

// Exercises the particle-system API through a fixture that gives each test a freshly initialised
// particle subsystem, random seed 42 and one system created with index -1. Tests make types and
// emitters, add particles by direct creation, bursts or streams, and run ParticleSystem_Update.
// They then read single particles through At, console lines through LogLines, and script errors
// through g_ErrorOccurred and LastErrorText. The fixture resets the error state both before and
// after each test, so one test's error cannot show up in the next. The chance-based checks run on
// the sequence that seed 42 produces, so changing the seed or the order of draws can move their
// counts.
class ParticleSystems : public testing::Test {
protected:
    void SetUp() override {
        // ResetErrorRoad runs before Particles_Init, so the g_ErrorOccurred and LastErrorText
        // checks only see errors raised inside this test.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Particles_Init();
        // Seeding after Init fixes every later draw: burst placements, the chance of negative
        // counts and each particle's set-up.
        Random_SetSeed(42);
        ps = ParticleSystem_Create(-1, true);
    }
    void TearDown() override {
        Particles_Shutdown();
        ResetErrorRoad();
    }
    // Dereferences the slot without checks, so the caller must know that index i is below
    // Particles_Count(ps).
    const SParticle& At(int32_t i) const { return *ParticleSystem_Get(ps)->particles[i]; }
    int32_t ps = -1;
};

TEST_F(ParticleSystems, BadIndicesAnswerTheirFailureValues) {
    // After destroying it, the index answers 0 particles, -1 for a new emitter and false for
    // existence, instead of failing.
    ParticleSystem_Destroy(ps);
    EXPECT_EQ(Particles_Count(ps), 0);
    EXPECT_EQ(ParticleEmitter_Create(ps), -1);
    EXPECT_FALSE(ParticleSystem_Exists(ps));
    EXPECT_FALSE(ParticleEmitter_Exists(-1, 0));
    EXPECT_EQ(ParticleSystem_Create(-1, true), ps);  // the slot is free again
}

TEST_F(ParticleSystems, CreationWithBadIndicesWritesTheConsoleLines) {
    LogLines log;
    const int32_t t = ParticleType_Create();
    // ps + 1 holds no system and t + 1 is a type never created, so each of these calls meets
    // exactly one failure.
    Particles_Create(ps + 1, t, 3, 0, 0);
    Particles_Create(ps, t + 1, 3, 0, 0);
    ParticleEmitter_Stream(ps + 1, 0, t, 1);
    ParticleEmitter_Stream(ps, 0, t, 1);
    // Each bad call writes one console line. None of them counts as a script error or creates a
    // particle.
    EXPECT_EQ(log.Count("part_particles_create :: particle system does not exist!"), 1);
    EXPECT_EQ(log.Count("part_particles_create :: particle type does not exist!"), 1);
    EXPECT_EQ(log.Count("part_emitter_stream :: particle system does not exist!"), 1);
    EXPECT_EQ(log.Count("part_emitter_stream :: specified emitter does not exist"), 1);
    EXPECT_EQ(Particles_Count(ps), 0);
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(ParticleSystems, CreateColourOverwritesTheBirthColour) {
    const int32_t t = ParticleType_Create();
    // Ten particles at (5, 6). The birth colour they would take from the type is replaced by
    // 0x0000FF in every one.
    Particles_CreateColour(ps, t, 0x0000FF, 10, 5, 6);
    ASSERT_EQ(Particles_Count(ps), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(At(i).colour, 0x0000FFu);
    // Zero and negative counts add nothing here, unlike emitter bursts, where a negative number is
    // a chance.
    Particles_Create(ps, t, 0, 0, 0);
    Particles_Create(ps, t, -5, 0, 0);
    EXPECT_EQ(Particles_Count(ps), 10);
}

TEST_F(ParticleSystems, EmittersTakeTheLowestFreeSlotAndAreCounted) {
    EXPECT_EQ(ParticleEmitter_Create(ps), 0);
    EXPECT_EQ(ParticleEmitter_Create(ps), 1);
    // Emitter 0 gets a non-default region before it is destroyed, so the later reads prove that
    // the reused slot was reset.
    ParticleEmitter_Region(ps, 0, 1, 2, 3, 4, 1, 1);
    ParticleEmitter_Destroy(ps, 0);
    // ParticleEmitter_Count takes no system index. Here only emitter 1 is left.
    EXPECT_EQ(ParticleEmitter_Count(), 1);
    EXPECT_EQ(ParticleEmitter_Create(ps), 0);
    const SParticleEmitter& e = *ParticleSystem_Get(ps)->emitters[0];
    EXPECT_EQ(e.xmax, 0.0f);
    EXPECT_EQ(e.shape, 0);
    EXPECT_EQ(ParticleEmitter_Count(), 2);
    // Clearing a system removes its emitters as well as its particles.
    ParticleSystem_Clear(ps);
    EXPECT_EQ(ParticleEmitter_Count(), 0);
}

// Burst placements stay inside the shape inscribed in the region.
TEST_F(ParticleSystems, BurstsStayInsideTheirShapes) {
    const int32_t t = ParticleType_Create();
    const int32_t em = ParticleEmitter_Create(ps);
    struct Case {
        int32_t shape, distribution;
    } cases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 2}};
    for (const Case& c : cases) {
        Particles_Clear(ps);
        // The region spans x 100..200 and y 50..250, so u and v below map each coordinate onto
        // 0..1.
        ParticleEmitter_Region(ps, em, 100, 200, 50, 250, c.shape, c.distribution);
        ParticleEmitter_Burst(ps, em, t, 500);
        ASSERT_EQ(Particles_Count(ps), 500);
        int ends = 0;
        for (int i = 0; i < 500; ++i) {
            const float u = (At(i).x - 100) / 100, v = (At(i).y - 50) / 200;
            ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << c.shape << "/" << c.distribution;
            if (c.shape == 1) {
                // Shape 1 must stay inside the inscribed ellipse: the squared distance from the
                // normalised centre is at most 0.5 squared.
                EXPECT_LE((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f), 0.25f + 1e-5f);
            }
            if (c.shape == 2) {
                // Shape 2 must stay inside the inscribed diamond: the distance from the centre,
                // summed along both axes, is at most 0.5.
                EXPECT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.5f + 1e-5f);
            }
            if (c.shape == 3) {
                // Shape 3 is the diagonal from (100, 50) to (200, 250), so u equals v.
                EXPECT_NEAR(u, v, 1e-5f);
            }
            // Counts points in the outer quarters of u. A linear spread puts about 250 of the 500
            // there.
            ends += (u < 0.25f || u > 0.75f) ? 1 : 0;
        }
        // The inverse gaussian line crowds at both ends, the linear one does not.
        if (c.shape == 3 && c.distribution == 2) {
            EXPECT_GT(ends, 350);
        }
        if (c.shape == 3 && c.distribution == 0) {
            EXPECT_LT(ends, 300);
        }
    }
}

TEST_F(ParticleSystems, NegativeNumbersGiveOneParticleByChance) {
    const int32_t t = ParticleType_Create();
    const int32_t em = ParticleEmitter_Create(ps);
    // A count of -4 gives one particle with chance 1 in 4, so 4000 bursts give about 1000
    // particles, within 120.
    for (int i = 0; i < 4000; ++i) ParticleEmitter_Burst(ps, em, t, -4);
    EXPECT_NEAR(Particles_Count(ps), 1000, 120);
    Particles_Clear(ps);
    // A stream of -10 adds one particle per update with chance 1 in 10: about 300 over 3000
    // updates.
    ParticleEmitter_Stream(ps, em, t, -10);
    // A life of 100000 steps means no streamed particle dies during the 3000 updates, so the count
    // measures the stream alone.
    ParticleType_Life(t, 100000, 100000);
    for (int i = 0; i < 3000; ++i) ParticleSystem_Update(ps);
    EXPECT_NEAR(Particles_Count(ps), 300, 60);
    // A stream number of 0 stops the stream: the next update adds nothing.
    ParticleEmitter_Stream(ps, em, t, 0);
    const int32_t before = Particles_Count(ps);
    ParticleSystem_Update(ps);
    EXPECT_EQ(Particles_Count(ps), before);
}

TEST_F(ParticleSystems, ADyingParticleSpawnsAndItsSpawnMovesInTheSameStep) {
    const int32_t a = ParticleType_Create(), b = ParticleType_Create();
    ParticleType_Life(a, 1, 1);
    // With a life of 1 the particle dies on the first update, and its death spawns three of type
    // b.
    ParticleType_Death(a, 3, b);
    ParticleType_Speed(b, 2, 2, 0, 0);
    Particles_Create(ps, a, 1, 10, 10);
    ParticleSystem_Update(ps);
    ASSERT_EQ(Particles_Count(ps), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(i).type, b);
        EXPECT_EQ(At(i).age, 1);  // visited by the same life pass
        // Each spawn starts at x 10 and moves by its speed of 2 in direction 0 during that same
        // update: 10 + 2 = 12.
        EXPECT_FLOAT_EQ(At(i).x, 12.0f);
    }
}

TEST_F(ParticleSystems, SpawnCyclesEndTheUpdate) {
    // A step-spawns B, B step-spawns A: without a limit the pass never ends.
    const int32_t a = ParticleType_Create(), b = ParticleType_Create();
    ParticleType_Step(a, 1, b);
    ParticleType_Step(b, 1, a);
    Particles_Create(ps, a, 1, 0, 0);
    ParticleSystem_Update(ps);
    // The A/B cycle is cut during the first update, leaving more than one particle but fewer than
    // ten.
    EXPECT_GT(Particles_Count(ps), 1);
    EXPECT_LT(Particles_Count(ps), 10);
    // A type dying into itself at once.
    ParticleSystem_Clear(ps);
    const int32_t c = ParticleType_Create();
    ParticleType_Life(c, 1, 1);
    // A type that dies into itself at once leaves no particle after the update.
    ParticleType_Death(c, 1, c);
    Particles_Create(ps, c, 1, 0, 0);
    ParticleSystem_Update(ps);
    EXPECT_EQ(Particles_Count(ps), 0);
}

TEST_F(ParticleSystems, AnAcyclicChainRunsWholeInOnePass) {
    const int32_t a = ParticleType_Create(), b = ParticleType_Create(), c = ParticleType_Create();
    ParticleType_Step(a, 2, b);
    ParticleType_Step(b, 3, c);
    Particles_Create(ps, a, 1, 0, 0);
    ParticleSystem_Update(ps);
    // One a steps out 2 b, and each b steps out 3 c, all in the same update: 1 + 2 + 2 * 3 = 9.
    EXPECT_EQ(Particles_Count(ps), 1 + 2 + 6);
}

TEST_F(ParticleSystems, StepSpawningItsOwnTypeIsAnErrorEveryStep) {
    const int32_t a = ParticleType_Create();
    // A type that step-spawns itself raises an error during the update, and no particle is added:
    // the count stays 2.
    ParticleType_Step(a, 1, a);
    Particles_Create(ps, a, 2, 0, 0);
    ParticleSystem_Update(ps);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_NE(LastErrorText().find("Error: a particle cannot spawn another of the same type"), std::string::npos);
    EXPECT_EQ(Particles_Count(ps), 2);
}

TEST_F(ParticleSystems, GravityAcceleratesAndWigglesLeaveTheStoredValues) {
    const int32_t fall = ParticleType_Create(), jitter = ParticleType_Create();
    // Gravity 0.5 at 270 degrees: after step n the speed is 0.5 * n, the direction stays 270 and y
    // grows by that speed.
    ParticleType_Gravity(fall, 0.5f, 270);
    // A speed range of 0 with a wiggle of 2. The stored speed stays 0, yet x changes, so the
    // wiggle only affects the movement.
    ParticleType_Speed(jitter, 0, 0, 0, 2);
    Particles_Create(ps, fall, 1, 0, 0);
    Particles_Create(ps, jitter, 1, 0, 0);
    float lastY = 0;
    bool moved = false;
    for (int step = 1; step <= 4; ++step) {
        ParticleSystem_Update(ps);
        EXPECT_NEAR(At(0).speed, 0.5f * step, 1e-4f);
        EXPECT_NEAR(At(0).direction, 270.0f, 1e-3f);
        EXPECT_NEAR(At(0).y - lastY, 0.5f * step, 1e-4f);
        lastY = At(0).y;
        EXPECT_EQ(At(1).speed, 0.0f);
        moved = moved || At(1).x != 0.0f;
    }
    EXPECT_TRUE(moved);
}

TEST_F(ParticleSystems, DestroyedTypesLeaveTheirParticlesStillAgeing) {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 1, 0, 0);
    ParticleType_Life(t, 3, 3);
    Particles_Create(ps, t, 1, 0, 0);
    // A particle whose type is destroyed keeps its lifetime of 3 and dies after three updates. Its
    // x stays 0 although its type had speed 1.
    ParticleType_Destroy(t);
    ParticleSystem_Update(ps);
    EXPECT_EQ(At(0).x, 0.0f);
    ParticleSystem_Update(ps);
    ParticleSystem_Update(ps);
    EXPECT_EQ(Particles_Count(ps), 0);
}

TEST_F(ParticleSystems, NonFiniteValuesNeitherCrashNorLoop) {
    const int32_t t = ParticleType_Create();
    // Infinite speed, NaN gravity and a region with NaN and infinite bounds must still give 20
    // particles that survive three updates.
    ParticleType_Speed(t, INFINITY, INFINITY, 0, 1);
    ParticleType_Gravity(t, NAN, 270);
    const int32_t em = ParticleEmitter_Create(ps);
    ParticleEmitter_Region(ps, em, NAN, INFINITY, -INFINITY, 0, 1, 1);
    ParticleEmitter_Burst(ps, em, t, 20);
    for (int i = 0; i < 3; ++i) ParticleSystem_Update(ps);
    EXPECT_EQ(Particles_Count(ps), 20);
}

TEST_F(ParticleSystems, TheParticlePhaseUpdatesOnlyAutomaticSystems) {
    const int32_t t = ParticleType_Create();
    const int32_t other = ParticleSystem_Create(-1, true);
    // Only ps updates automatically, so ParticleSystem_UpdateAll ages its particle to 1 and leaves
    // the other system's particle at 0.
    ParticleSystem_AutomaticUpdate(other, false);
    Particles_Create(ps, t, 1, 0, 0);
    Particles_Create(other, t, 1, 0, 0);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(At(0).age, 1);
    EXPECT_EQ(ParticleSystem_Get(other)->particles[0]->age, 0);
    // While the profiler runs, the phase is a runner section of its own.
    const std::string report = (std::filesystem::temp_directory_path() / ("particles_" + std::to_string(getpid()) + ".txt")).string();
    Timing_SetVirtual(true);
    g_Profiler.Init(report.c_str(), 0);
    g_Profiler.StartFrame();
    g_Profiler.BeginStep();
    ParticleSystem_UpdateAll();
    g_Profiler.EndStep();
    g_Profiler.EndFrame();
    bool timed = false;
    // The frame's nodes must include a section named after the update function, in brackets.
    for (const auto& node : g_Profiler.Nodes()) timed |= Profiler_SectionName(node.key) == "[ParticleSystem_UpdateAll]";
    EXPECT_TRUE(timed);
    g_Profiler.Shutdown();
    Timing_SetVirtual(false);
    std::filesystem::remove(report);
}

}  // namespace
