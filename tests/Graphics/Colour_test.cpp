// Draw colour and alpha, corner colours, circle precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Graphics/Graphics_Colour.h"

namespace {
// Resets the draw colour, corner ids and circle precision both on entry and on exit, so each test
// sees the defaults and leaves them behind.
struct ColourReset {
    // Starts from the defaults whatever an earlier test left, and leaves them.
    ColourReset() {
        GR_Colour_Reset();
        GR_CornerIdEnabled = false;
        GR_SetCirclePrecision(24);
    }
    ~ColourReset() {
        GR_Colour_Reset();
        GR_CornerIdEnabled = false;
        GR_SetCirclePrecision(24);
    }
};
// Copies the four corner words into a vector so they can be compared in one check.
std::vector<uint32_t> Four(const uint32_t* c) { return {c[0], c[1], c[2], c[3]}; }
}  // namespace

// The word holds alpha in the top byte and then blue, green and red, so RGB (0x11, 0x22, 0x33)
// packs to 0x332211. Alpha 0.5 gives 127.5, truncated to 0x7F; values of 7 and -1 clamp to 255 and
// 0. Setting a native colour keeps its low 24 bits and takes the current alpha, so 0xAB123456
// becomes 0x7F123456.
TEST(DrawColour, WordCarriesTheAlphaByte) {
    ColourReset reset;
    EXPECT_EQ(GR_GetDrawColour(), 0xFF000000u);
    EXPECT_EQ(MakeColourRGB(0x11, 0x22, 0x33), 0x332211u);
    GR_SetDrawAlpha(0.5f);
    EXPECT_EQ(GR_GetDrawColour(), 0x7F000000u);  // truncated
    EXPECT_EQ(draw_set_colour_native(0xAB123456u), 0x7F123456u);
    GR_SetDrawAlpha(7.0f);
    EXPECT_EQ(GR_GetDrawColour(), 0xFF123456u);
    GR_SetDrawAlpha(-1.0f);
    EXPECT_FLOAT_EQ(GR_GetDrawAlphaF(), 0.0f);
}

TEST(DrawColour, CornerWordsWithAndWithoutCornerIds) {
    ColourReset reset;
    EXPECT_EQ(Four(GR_ColourCorners(0x123456u, 1.0f)), std::vector<uint32_t>(4, 0xFF123456u));
    EXPECT_EQ(Four(GR_ColourCorners(0xFFFFFFu, 0.5f)), std::vector<uint32_t>(4, 0x7FFFFFFFu));
    EXPECT_EQ(Four(GR_ColourCorners(0x123456u, 2.0f)), std::vector<uint32_t>(4, 0xFF123456u));
    EXPECT_EQ(Four(GR_ColourCorners(0x123456u, -1.0f)), std::vector<uint32_t>(4, 0x00123456u));
    // With corner ids on, corner n writes bit 0 of n into the red low bit and bit 1 of n into the
    // blue low bit. For example, 0xFFFFFF becomes FEFFFE, FEFFFF, FFFFFE and FFFFFF, and 0x123457
    // becomes 123456, 123457, 133456 and 133457.
    GR_CornerIdEnabled = true;
    EXPECT_EQ(Four(GR_ColourCorners(0x123457u, 1.0f)), (std::vector<uint32_t>{0xFF123456u, 0xFF123457u, 0xFF133456u, 0xFF133457u}));
    EXPECT_EQ(Four(GR_ColourCorners(0xFFFFFFu, 1.0f)), (std::vector<uint32_t>{0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}));
}

TEST(DrawColour, CirclePrecisionStepsOfFourFrom4To64) {
    ColourReset reset;
    EXPECT_EQ(GR_GetCirclePrecision(), 24);
    struct Case {
        int in, out;
    } cases[] = {{1, 4}, {5, 4}, {7, 4}, {30, 28}, {64, 64}, {65, 64}, {1000, 64}, {-3, 4}};
    for (const Case& c : cases) {
        GR_SetCirclePrecision(c.in);
        EXPECT_EQ(GR_GetCirclePrecision(), c.out) << c.in;
        const int p = c.out;
        // The cosine table has an entry at index p that closes the circle at 1, and index p / 4 is
        // a quarter turn where sine is 1; for p = 28 that is index 7.
        EXPECT_NEAR(GR_CircleCos[p], 1.0f, 1e-5f);
        EXPECT_NEAR(GR_CircleSin[p / 4], 1.0f, 1e-5f);
    }
}
