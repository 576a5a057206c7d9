// The random built-ins and their twins on the runtime's shared generator.
#include <cmath>
#include <set>

#include "MathCall.h"
#include "Platform/Random.h"

namespace {

// This scales a 32-bit draw into [0, 1).
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// The next raw draws of seed 0, taken from the generator itself.
std::vector<uint32_t> DrawsOfSeed(uint32_t seed, int n) {
    // The shared generator is reseeded here, so callers must reseed before using the built-ins if
    // they want the same sequence again.
    Random_SetSeed(seed);
    std::vector<uint32_t> draws;
    for (int i = 0; i < n; ++i) draws.push_back(Random_Next());
    return draws;
}

// The low 31 bits of second become the high word and first becomes the low word, giving a
// non-negative 63-bit value; for example, first 5 with second 0x80000001 gives 4294967301.
int64_t Draw63(uint32_t first, uint32_t second) { return int64_t((uint64_t(second & 0x7FFFFFFFu) << 32) | first); }

}  // namespace

TEST_F(MathBuiltins, RandomScalesTheNextDrawAndConsumesAsDocumented) {
    // Nine draws are recorded, and the built-in reseed on the next line replays them. The calls
    // below use d[0], d[1], d[2], d[3], d[4], then d[5] and d[6], then d[7] and d[8].
    const std::vector<uint32_t> d = DrawsOfSeed(0, 9);
    Call("random_set_seed", {R(0)});
    EXPECT_EQ(Real("random", {R(1)}), d[0] * kTwoToMinus32);
    EXPECT_EQ(Real("random", {R(-10)}), -10 * (d[1] * kTwoToMinus32));
    EXPECT_EQ(Real("random", {R(0)}), 0.0);  // still one draw
    // random_range(a, a) is a and consumes one draw.
    EXPECT_EQ(Real("random_range", {R(4), R(4)}), 4.0);
    // The bounds may come in either order: (5, 2) spans 3 upward from 2, computed as fma(3, u, 2)
    // with u taken from d[4].
    EXPECT_EQ(Real("random_range", {R(5), R(2)}), std::fma(3.0, d[4] * kTwoToMinus32, 2.0));
    // irandom(0) is 0 and consumes two draws.
    EXPECT_EQ(Real("irandom", {R(0)}), 0.0);
    // d[7] is the low word and d[8] the high word, and the result is taken modulo 1001 so that
    // 1000 itself can come out.
    EXPECT_EQ(Real("irandom", {R(1000)}), double(Draw63(d[7], d[8]) % 1001));
}

TEST_F(MathBuiltins, IntegerDrawsStayInTheirRanges) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        double lo, hi;
    };
    const std::vector<Case> cases = {
        {"irandom", {R(-3)}, -3, 0},
        {"irandom", {R(2.9)}, 0, 2},  // truncated to 2
        {"irandom_range", {R(5), R(2)}, 2, 5},
        {"irandom_range", {R(-2), R(2)}, -2, 2},
        {"random_range", {R(5), R(2)}, 2, 5},
        {"random", {R(-4)}, -4, 0},
    };
    for (const Case& c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 400; ++i) {
            std::vector<SValue> args = c.args;
            SValue r = CallOn(c.name, args);
            ASSERT_EQ(r.Kind(), VALUE_REAL) << c.name;
            EXPECT_GE(r.real, c.lo) << c.name;
            EXPECT_LE(r.real, c.hi) << c.name;
            // Names starting with 'i' are the integer draws.
            const bool integer = c.name[0] == 'i';
            if (integer) {
                EXPECT_EQ(r.real, std::floor(r.real)) << c.name;
            } else if (c.lo >= 0) {
                EXPECT_LT(r.real, c.hi) << c.name;  // [lo, hi)
            }
            seen.insert(r.real);
        }
        if (c.name[0] == 'i') {
            // Integer ranges include both ends, so irandom(-3) covers -3..0 and (-2, 2) covers
            // five values; 400 draws are expected to see each of them.
            EXPECT_EQ(seen.size(), size_t(c.hi - c.lo + 1)) << c.name;
        }
    }
}

TEST_F(MathBuiltins, IntegerDrawsAtTheEndsOfThe64BitRange) {
    for (int i = 0; i < 50; ++i) {
        // At the extremes of int64 the result must still keep the sign of its argument.
        EXPECT_GE(irandom_native(INT64_MAX), 0);
        EXPECT_LE(irandom_native(INT64_MIN), 0);
        const int64_t v = irandom_range_native(INT64_MIN, INT64_MAX);
        (void)v;  // any value is in range; what matters is no overflow (sanitizers)
        // A span of two values at the very top must stay within INT64_MAX - 1..INT64_MAX.
        const int64_t w = irandom_range_native(INT64_MAX - 1, INT64_MAX);
        EXPECT_GE(w, INT64_MAX - 1);
    }
}

TEST_F(MathBuiltins, TwinsDrawTheSameNumbersAsTheBuiltins) {
    Random_SetSeed(77);
    const double a = Real("random", {R(3)});
    const double b = Real("random_range", {R(-1), R(6)});
    const double c = Real("irandom", {R(-9)});
    const double d = Real("irandom_range", {R(10), R(3)});
    // Reseeding with the same seed means the twins must consume draws exactly as the built-ins did
    // in order to give equal results.
    Random_SetSeed(77);
    EXPECT_EQ(random_native(3), a);
    EXPECT_EQ(random_range_native(-1, 6), b);
    EXPECT_EQ(double(irandom_native(-9)), c);
    EXPECT_EQ(double(irandom_range_native(10, 3)), d);
}

TEST_F(MathBuiltins, SeedIsKeptUntilReseeded) {
    Call("random_set_seed", {R(12345)});
    for (int i = 0; i < 5; ++i) Call("random", {R(1)});
    EXPECT_EQ(Real("random_get_seed", {}), 12345.0);
    // random_set_seed answers 0. A seed of -1 is kept as the unsigned 32-bit value 4294967295.
    EXPECT_EQ(Real("random_set_seed", {R(-1)}), 0.0);
    EXPECT_EQ(Real("random_get_seed", {}), 4294967295.0);

    // Two runs from one seed draw the same numbers.
    Call("random_set_seed", {R(9)});
    const double first = Real("random", {R(1)});
    Call("random_set_seed", {R(9)});
    EXPECT_EQ(Real("random", {R(1)}), first);
}

TEST_F(MathBuiltins, RandomizeReturnsTheSeedItSet) {
    for (const char* name : {"randomize", "randomise"}) {
        const double seed = Real(name, {});
        EXPECT_EQ(Real("random_get_seed", {}), seed) << name;
        // DrawsOfSeed consumes a draw, so the generator is reseeded on the next line before random
        // is called.
        const uint32_t expected = DrawsOfSeed(uint32_t(seed), 1)[0];
        Random_SetSeed(uint32_t(seed));
        EXPECT_EQ(Real("random", {R(1)}), expected * kTwoToMinus32) << name;
    }
}

TEST_F(MathBuiltins, OldVersionFlagLeavesTheSequenceAlone) {
    const std::vector<uint32_t> plain = DrawsOfSeed(5, 40);
    // The setter answers 0. The following check shows that the flag changes nothing in the raw
    // sequence.
    EXPECT_EQ(Real("random_use_old_version", {R(1)}), 0.0);
    EXPECT_TRUE(Random_GetOldVersion());
    EXPECT_EQ(DrawsOfSeed(5, 40), plain);
    // The flag is a global setting and is cleared so that later tests see the default.
    Call("random_use_old_version", {R(0)});
    EXPECT_FALSE(Random_GetOldVersion());
}

TEST_F(MathBuiltins, RandomOfAStringIsTheGettersTypeError) {
    Call("random", {S("abc")});
    // A string argument gets the getter's type error with its exact text.
    EXPECT_EQ(TakeError(), "random argument 1 incorrect type (string) expecting a Number (KLGR)");
}
