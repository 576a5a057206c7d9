/*
 * Checks the colour helpers: conversion of packed colours to hue, saturation and value, all on a 0
 * to 255 scale; conversion back; per-channel blending; clamping; and packing. The cases show red
 * held in the low byte: 0x0000FF has hue 0, and hue 170 at full saturation gives 0xFF0000. Each
 * test calls the functions directly and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Function/Function_Colour.h"

TEST(Colour, ToHSV) {
    const struct {
        uint32_t colour;
        float h, s, v;
    } cases[] = {
        {0x0000FF, 0.0f, 255.0f, 255.0f},
        {0x00FF00, 85.00000762939453f, 255.0f, 255.0f},  // not rounded to 85
        {0xFFFFFF, 0.0f, 0.0f, 255.0f},
        {0x808080, 0.0f, 0.0f, 128.0f},
        {0x000000, 0.0f, 0.0f, 0.0f},
        {0xFF00FF, 212.5f, 255.0f, 255.0f},  // red ties with blue: the red branch, 300 degrees
        {0xFF000000u | 0x0000FF, 0.0f, 255.0f, 255.0f},  // the top byte is ignored
    };
    for (const auto& c : cases) {
        float h, s, v;
        // EXPECT_FLOAT_EQ allows a few units of rounding, so these checks pass when the result is
        // close to the expected value but not exact.
        Colour_ToHSV(c.colour, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.h) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(s, c.s) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(v, c.v) << std::hex << c.colour;
    }
    float h, s, v;
    Colour_ToHSV(0x00FF00, &h, &s, &v);
    // The loop's tolerance would hide the stray low bits of the green hue, so this exact
    // comparison pins the float bit for bit.
    EXPECT_EQ(h, 85.00000762939453f);  // exactly
}

TEST(Colour, FromHSV) {
    const struct {
        float h, s, v;
        uint32_t colour;
    } cases[] = {
        {0, 0, 255, 0xFFFFFF},  {0, 255, 255, 0x0000FF},   {85, 255, 255, 0x00FF00},
        {255, 255, 255, 0x0000FF},  // hue 255 wraps to red
        {170, 255, 255, 0xFF0000}, {0, 0, 0, 0x000000},     {0, 0, 128, 0x808080},
        {42.5f, 255, 255, 0x00FFFF},
    };
    // Hue 42.5 lies halfway between red at 0 and green at 85, so both of those channels come out
    // full and blue comes out empty, giving 0x00FFFF.
    for (const auto& c : cases)
        EXPECT_EQ(Colour_FromHSV(c.h, c.s, c.v), c.colour) << c.h << "," << c.s << "," << c.v;
}

TEST(Colour, RoundTripOfPrimaryAndSecondaryColours) {
    // Each fully saturated primary or secondary colour, and white, must come back unchanged after
    // ToHSV and then FromHSV.
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFFFF00u, 0xFF00FFu, 0xFFFFFFu}) {
        float h, s, v;
        Colour_ToHSV(colour, &h, &s, &v);
        EXPECT_EQ(Colour_FromHSV(h, s, v), colour) << std::hex << colour;
    }
}

TEST(Colour, MergeRoundsHalvesToEvenAndWraps) {
    // Each channel moves from 0 to 255 at factor 0.5, which gives 127.5; rounding half to even
    // turns that into 128, or 0x80.
    EXPECT_EQ(Colour_Merge(0x000000, 0xFFFFFF, 0.5f), 0x808080u);
    // A factor above 1 extrapolates: 0x10 + 2 * (0x20 - 0x10) = 0x30.
    EXPECT_EQ(Colour_Merge(0x000010, 0x000020, 2.0f), 0x000030u);
    EXPECT_EQ(Colour_Merge(0x102030, 0xF0E0D0, 0.0f), 0x102030u);
    EXPECT_EQ(Colour_Merge(0x102030, 0xF0E0D0, 1.0f), 0xF0E0D0u);
    // Below 0 a channel wraps: 0x20 - 2 * (0x40 - 0x20) = -0x20, low byte 0xE0.
    EXPECT_EQ(Colour_Merge(0x000020, 0x000040, -2.0f) & 0xFF, 0xE0u);
}

TEST(Colour, ClampAndPack) {
    float r = -5.0f, g = 300.0f, b = NAN;
    // A NaN channel is clamped to 0 rather than kept.
    Colour_ClampRGB(r, g, b);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 255.0f);
    EXPECT_EQ(b, 0.0f);
    // Pack keeps the low byte of each argument. 0x112 becomes 0x12 in the top channel, and -1
    // becomes 0xFF in the bottom channel.
    EXPECT_EQ(Colour_Pack(0x112, 0x34, -1), 0x1234FFu);
    const uint8_t bytes[3] = {0xAB, 0xCD, 0xEF};
    EXPECT_EQ(Colour_PackBytes(bytes), 0xABCDEFu);
}
