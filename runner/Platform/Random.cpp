/*
 * Holds one global 16-word generator state, filled from a seed by a linear congruential step and
 * advanced by Random_Next. Random_Real and Random_Int each use one draw. A separate randomize
 * base, while set, replaces clock seeds with base + k so replays repeat.
 */
#include "Platform/Random.h"

namespace {
struct RandomState {
    uint32_t words[16];
    uint32_t index;
    uint32_t seed;
};

constexpr RandomState Seeded(uint32_t seed) {
    RandomState state{};
    // The first word takes the step as a signed number, shifted arithmetically.
    uint32_t step = seed * 214013u + 2531011u;
    state.words[0] = static_cast<uint32_t>(static_cast<int32_t>(step) >> 16) & 0x7FFFFFFFu;
    // Each later word takes the upper bits of the previous word's step, shifted as unsigned.
    for (int i = 1; i < 16; ++i) state.words[i] = (state.words[i - 1] * 214013u + 2531011u) >> 16;
    state.index = 0;
    state.seed = seed;
    return state;
}

// Ready before any code runs: the state seed 0 gives.
constinit RandomState s_random = Seeded(0);
bool s_oldVersion;
}  // namespace

void Random_SetSeed(uint32_t seed) { s_random = Seeded(seed); }

uint32_t Random_GetSeed() { return s_random.seed; }

// Each draw reads the words at index, index + 13 and index + 9 (mod 16) and rewrites the word at
// index. It then moves index back one (0 becomes 15), rewrites that word and returns it.
uint32_t Random_Next() {
    uint32_t* s = s_random.words;
    uint32_t index = s_random.index;
    uint32_t a = s[index];
    uint32_t c = s[(index + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(index + 9) & 15];
    c ^= c >> 11;
    a = s[index] = b ^ c;
    uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
    index = (index + 15) & 15;
    a = s[index];
    s[index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    s_random.index = index;
    return s[index];
}

double Random_Real(double x) {
    // The largest draw, 2^32 - 1, still gives a unit below 1. With x exactly 1 the unit is
    // returned without a multiply.
    double unit = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

uint32_t Random_Int(int32_t n) {
    // |n| taken in unsigned arithmetic, so the lowest int gives 2^31 rather than overflowing.
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    uint32_t draw = Random_Next();
    // Example: n = -10 gives the draw mod 10, and n = INT32_MIN gives the draw mod 2^31.
    return m == 0 ? draw : draw % m;
}

void Random_UseOldVersion(bool flag) { s_oldVersion = flag; }
bool Random_GetOldVersion() { return s_oldVersion; }

uint32_t Random_GetStateWord(int i) { return s_random.words[i & 15]; }
uint32_t Random_GetIndex() { return s_random.index; }

namespace {
bool s_randomizeFixed = false;
uint32_t s_randomizeBase = 0, s_randomizeCalls = 0;
}  // namespace

void Random_SetRandomizeBase(uint32_t base) {
    s_randomizeFixed = true;
    s_randomizeBase = base;
    s_randomizeCalls = 0;
}

uint32_t Random_RandomizeSeed(uint32_t clockSeed) {
    // The post-increment makes successive calls with base 100 return 100, 101, 102.
    return s_randomizeFixed ? s_randomizeBase + s_randomizeCalls++ : clockSeed;
}
