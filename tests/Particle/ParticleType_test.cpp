// Particle types: the slot table, defaults and setters, a particle's set-up
// from its type (with its fixed order of random draws) and the colour and
// alpha over a particle's life.
#include <gtest/gtest.h>

#include "Function/Function_Colour.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Type.h"
#include "Platform/Random.h"

namespace {

// Tests particle types through a fixture that starts the particle subsystem afresh and seeds the
// random generator with 1234 for each test. Types live in a slot table, are set up through their
// setters and are read back with ParticleType_Get. Particle_Init builds one particle from its
// type, and Particle_UpdateColour and Particle_UpdateAlpha give its look at a given age. Some
// tests reseed and replay Random_Real and Random_Int by hand, which fixes the order of
// Particle_Init's draws: speed, then direction, then life, then the seed.
class ParticleTypes : public testing::Test {
protected:
    void SetUp() override {
        Particles_Init();
        Random_SetSeed(1234);
    }
    void TearDown() override { Particles_Shutdown(); }
};

TEST_F(ParticleTypes, CreationTakesTheLowestEmptySlotElseGrowsByOne) {
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 2);
    // Slots 0, 1 and 2 are taken and 1 is freed. The next create fills 1 and the one after grows
    // the table to 4 slots.
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Count(), 2);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 3);
    EXPECT_EQ(ParticleType_Slots(), 4);
}

TEST_F(ParticleTypes, BadIndicesChangeNothing) {
    const int32_t t = ParticleType_Create();
    // Creating and destroying slot 1 leaves it empty. 2 and 1000 lie past the end, and -1 is
    // negative.
    ParticleType_Destroy(ParticleType_Create());
    for (int32_t bad : {-1, 1, 2, 1000}) {
        ParticleType_Life(bad, 5, 5);
        ParticleType_Shape(bad, 3);
        ParticleType_Destroy(bad);
        ParticleType_Clear(bad);
        EXPECT_FALSE(ParticleType_Exists(bad)) << bad;
    }
    // None of the bad calls touched t: its life is still the default 100 and the count is still 1.
    EXPECT_EQ(ParticleType_Get(t)->lifeMin, 100);
    EXPECT_EQ(ParticleType_Count(), 1);
}

TEST_F(ParticleTypes, ANewTypeIsAnOpaqueStillWhitePixelLivingAHundredSteps) {
    const int32_t t = ParticleType_Create();
    SParticle p{};
    // Both the position and the previous position start at the creation point.
    Particle_Init(t, &p, 10, 20);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.colour, 0xFFFFFFu);
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_EQ(p.lifetime, 100);
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_EQ(p.alpha, 1.0f);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.yprevious, 20.0f);
    EXPECT_EQ(ParticleType_Get(t)->shape, 0);
    EXPECT_EQ(ParticleType_Get(t)->sprite, -1);
}

TEST_F(ParticleTypes, EmptyAndReversedRangesGiveTheMinimumWithoutADraw) {
    const int32_t t = ParticleType_Create();
    // Life 20..10 and size 0.4..0.3 are reversed ranges. Each gives its first value.
    ParticleType_Life(t, 20, 10);
    ParticleType_Size(t, 0.4f, 0.3f, 0, 0);
    SParticle p{};
    Random_SetSeed(99);
    Particle_Init(t, &p, 0, 0);
    EXPECT_EQ(p.lifetime, 20);
    EXPECT_EQ(p.size, 0.4f);
    // Only the seed was drawn.
    Random_SetSeed(99);
    // Replaying seed 99 shows that only the particle's seed, Random_Int(100000), was drawn.
    EXPECT_EQ(p.seed, int32_t(Random_Int(100000)));
}

TEST_F(ParticleTypes, RangesAreDrawnInTheFixedOrder) {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 3, 0, 0);
    ParticleType_Direction(t, 0, 90, 0, 0);
    ParticleType_Life(t, 10, 30);
    SParticle p{};
    Random_SetSeed(7);
    Particle_Init(t, &p, 0, 0);
    Random_SetSeed(7);
    // Each range is min + r * (max - min). Speed 1..3 is 1 + r * 2, and life is truncated to an
    // integer.
    const double speed = 1 + Random_Real(1.0) * 2;
    const double direction = Random_Real(1.0) * 90;
    const int32_t life = int32_t(10 + Random_Real(1.0) * 20);
    EXPECT_EQ(p.speed, float(speed));
    EXPECT_EQ(p.direction, float(direction));
    EXPECT_EQ(p.lifetime, life);
    EXPECT_EQ(p.seed, int32_t(Random_Int(100000)));
}

TEST_F(ParticleTypes, ShapeAndSpriteSwitchTheLook) {
    const int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 4);
    ParticleType_Sprite(t, 2, true, false, false);
    EXPECT_EQ(ParticleType_Get(t)->sprite, 2);
    EXPECT_EQ(ParticleType_Get(t)->shape, 4);
    // After a sprite, setting a shape drops the sprite back to -1. Setting the sprite afterwards
    // leaves the stored shape as it was.
    ParticleType_Shape(t, 5);
    EXPECT_EQ(ParticleType_Get(t)->sprite, -1);
    EXPECT_EQ(ParticleType_Get(t)->shape, 5);
}

TEST_F(ParticleTypes, ClearKeepsTheBlendFlagAndTheLastColourParameters) {
    const int32_t t = ParticleType_Create();
    ParticleType_Blend(t, true);
    ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_Life(t, 3, 4);
    // Clear restores colour mode 0 with white and a life of 100. It keeps the additive flag and
    // the RGB values left in colour[3] and colour[5].
    ParticleType_Clear(t);
    const SParticleType& ty = *ParticleType_Get(t);
    EXPECT_TRUE(ty.additive);
    EXPECT_EQ(ty.colourMode, 0);
    EXPECT_EQ(ty.colour[0], 0xFFFFFF);
    EXPECT_EQ(ty.colour[3], 4);
    EXPECT_EQ(ty.colour[5], 6);
    EXPECT_EQ(ty.lifeMin, 100);
}

TEST_F(ParticleTypes, ColourAndAlphaFollowTheLife) {
    const int32_t t = ParticleType_Create();
    ParticleType_Colour3(t, 0x0000FF, 0x00FF00, 0xFF0000);
    ParticleType_Alpha2(t, 1, 0);
    // Two alpha stages store their average, 0.5, as the middle stage.
    EXPECT_EQ(ParticleType_Get(t)->alpha2, 0.5f);
    SParticle p{};
    Particle_Init(t, &p, 0, 0);
    // With a lifetime of 100 the ages 0, 50, 75 and 100 are the fractions 0, 0.5, 0.75 and 1 of
    // the life.
    p.lifetime = 100;
    struct Case {
        int32_t age;
        uint32_t colour;
        float alpha;
    } cases[] = {
        {0, 0x0000FF, 1.0f},
        {50, 0x00FF00, 0.5f},
        {75, Colour_Merge(0x00FF00, 0xFF0000, 0.5f), 0.25f},
        {100, 0xFF0000, 0.0f},
    };
    for (const Case& c : cases) {
        p.age = c.age;
        // The colour is reset before each case, so the expected values do not depend on the case
        // before.
        p.colour = 0x0000FF;
        Particle_UpdateColour(&p);
        Particle_UpdateAlpha(&p, *ParticleType_Get(t));
        EXPECT_EQ(p.colour, c.colour) << c.age;
        EXPECT_NEAR(p.alpha, c.alpha, 1e-6) << c.age;
    }
    // A lifetime below 1 gives the middle stage.
    p.lifetime = 0;
    Particle_UpdateAlpha(&p, *ParticleType_Get(t));
    EXPECT_EQ(p.alpha, 0.5f);
}

TEST_F(ParticleTypes, RangeColourModesStayWithinTheirRanges) {
    const int32_t rgb = ParticleType_Create(), hsv = ParticleType_Create();
    // Red 10..20, green 100..100 and blue 200..250. Red is the low byte, and each range includes
    // its minimum and excludes its maximum.
    ParticleType_ColourRGB(rgb, 10, 20, 100, 100, 200, 250);
    ParticleType_ColourHSV(hsv, 0, 0, 0, 0, -50, 400);  // value clamped to 0..255
    for (int i = 0; i < 200; ++i) {
        SParticle p{};
        Particle_Init(rgb, &p, 0, 0);
        const uint32_t r = p.colour & 0xFF, g = (p.colour >> 8) & 0xFF, b = (p.colour >> 16) & 0xFF;
        EXPECT_TRUE(r >= 10 && r < 20 && g == 100 && b >= 200 && b < 250) << std::hex << p.colour;
        Particle_Init(hsv, &p, 0, 0);
        // A saturation of 0 gives grey, so the red and green bytes match.
        EXPECT_EQ(p.colour & 0xFF, (p.colour >> 8) & 0xFF);  // grey: no saturation
    }
}

}  // namespace
