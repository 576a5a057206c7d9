#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
struct Sequence {
    uint32_t seed;
    uint32_t draws[6];
};
// WELL512a draws after each seed, from the generator's published recurrence.
const Sequence kSequences[] = {
    {0, {0xcf0c5fec, 0xe6e40fce, 0x4d8d590e, 0xee447205, 0x8ca676e8, 0x53ea9f82}},
    {12345, {0x8e600b78, 0xd85cca32, 0x3b1712bc, 0x59a531f6, 0xeb7052ea, 0x8850141d}},
    {0xFFFFFFFF, {0x012963b2, 0xd56008e0, 0xa3ed13c4, 0xc68d1b96, 0x0df8cfa6, 0x81a730e8}},
};
}  // namespace

TEST(Random, SeedFillsTheStateAndDrawsTheKnownSequence) {
    Random_SetSeed(0);
    EXPECT_EQ(Random_GetStateWord(0), 38u);  // 2531011 >> 16
    EXPECT_EQ(Random_GetStateWord(1), (38u * 214013u + 2531011u) >> 16);
    EXPECT_EQ(Random_GetStateWord(15), 0xB46u);
    EXPECT_EQ(Random_GetIndex(), 0u);

    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.seed);
        Random_SetSeed(s.seed);
        EXPECT_EQ(Random_GetSeed(), s.seed);
        for (uint32_t expected : s.draws) EXPECT_EQ(Random_Next(), expected);
        EXPECT_EQ(Random_GetIndex(), 10u);  // the index moves down by one per draw
    }
}

// The first word takes the seed step as a signed number: a step with the top
// bit set shifts in ones, which the mask then clears from bit 31 only.
TEST(Random, FirstWordShiftsTheStepArithmetically) {
    // 0x80000000 * 214013 + 2531011 = 0x80269EC3 (mod 2^32): negative as int32.
    Random_SetSeed(0x80000000u);
    EXPECT_EQ(Random_GetStateWord(0), 0x7FFF8026u);
}

TEST(Random, StateBeforeAnySeedingIsSeedZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: nothing has seeded the generator yet.
    EXPECT_EXIT(
        {
            bool same = Random_GetSeed() == 0 && Random_GetIndex() == 0;
            for (uint32_t expected : kSequences[0].draws) same = same && Random_Next() == expected;
            exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Random, SameSeedSameSequence) {
    std::vector<uint32_t> first;
    Random_SetSeed(777);
    for (int i = 0; i < 1000; ++i) first.push_back(Random_Next());
    Random_SetSeed(777);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random_Next(), first[i]) << i;
}

TEST(Random, IntAndRealRanges) {
    Random_SetSeed(5);
    bool seen[10] = {};
    for (int i = 0; i < 10000; ++i) {
        uint32_t v = Random_Int(-10);
        ASSERT_LT(v, 10u);
        seen[v] = true;
        ASSERT_LT(Random_Int(INT32_MIN), 0x80000000u);
        double r = Random_Real(1.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        double s = Random_Real(360.0);
        ASSERT_GE(s, 0.0);
        ASSERT_LT(s, 360.0);
    }
    for (bool b : seen) EXPECT_TRUE(b);

    // 0 gives the raw draw; reals scale the draw by 2^-32.
    Random_SetSeed(9);
    uint32_t a = Random_Next(), b = Random_Next(), c = Random_Next();
    Random_SetSeed(9);
    EXPECT_EQ(Random_Int(0), a);
    EXPECT_EQ(Random_Real(1.0), b / 4294967296.0);
    EXPECT_EQ(Random_Real(10.0), c / 4294967296.0 * 10.0);
}

TEST(Random, OldVersionFlagDoesNotChangeTheDraws) {
    Random_UseOldVersion(true);
    EXPECT_TRUE(Random_GetOldVersion());
    Random_SetSeed(0);
    for (uint32_t expected : kSequences[0].draws) EXPECT_EQ(Random_Next(), expected);
    Random_UseOldVersion(false);
}
