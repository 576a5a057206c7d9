// The GIF colour quantiser on its own: one colour learnt exactly, distinct
// colours kept apart, and a deterministic palette when too few pixels are
// sampled to set the reserved row.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "Function/Function_Gif_NeuQuant.h"

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r | g << 8 | b << 16; }

int Distance(const CNeuQuant& q, int row, uint32_t c) {
    return std::abs(q.Red(row) - int(c & 0xFF)) + std::abs(q.Green(row) - int((c >> 8) & 0xFF)) +
           std::abs(q.Blue(row) - int((c >> 16) & 0xFF));
}

int MapOf(const CNeuQuant& q, uint32_t c) { return q.Map(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

}  // namespace

TEST(GifQuantiser, OneColourMapsToOneExactRow) {
    const uint32_t colour = Rgb(10, 200, 30);
    std::vector<uint32_t> pixels(1000, colour);
    auto q = std::make_unique<CNeuQuant>();
    q->Quantise(pixels.data(), int32_t(pixels.size()));
    const int row = MapOf(*q, colour);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Distance(*q, row, colour), 0);
}

TEST(GifQuantiser, DistinctColoursGetRowsOfTheirOwn) {
    const uint32_t colours[] = {Rgb(250, 10, 10), Rgb(10, 250, 10), Rgb(10, 10, 250), Rgb(240, 240, 20), Rgb(128, 0, 128)};
    std::vector<uint32_t> pixels;
    // Runs of 997 pixels (a prime, so the sampling step does not pick one colour).
    for (int n = 0; n < 4000; ++n) pixels.push_back(colours[(n / 997) % 5]);
    auto q = std::make_unique<CNeuQuant>();
    q->Quantise(pixels.data(), int32_t(pixels.size()));
    std::vector<int> rows;
    for (uint32_t c : colours) {
        const int row = MapOf(*q, c);
        EXPECT_LE(Distance(*q, row, c), 32) << std::hex << c;
        for (int other : rows) EXPECT_NE(row, other) << std::hex << c;
        rows.push_back(row);
    }
}

// Under 30 pixels nothing is sampled; the reserved row must still be black
// whatever the memory held before (rows 0, 2 and the ramp's first row).
TEST(GifQuantiser, UnsampledReservedRowIsBlack) {
    alignas(CNeuQuant) unsigned char storage[sizeof(CNeuQuant)];
    std::memset(storage, 0xAB, sizeof storage);
    auto* q = new (storage) CNeuQuant;
    const uint32_t pixels[10] = {Rgb(1, 2, 3)};
    q->Quantise(pixels, 10);
    int black = 0, white = 0;
    for (int k = 0; k < CNeuQuant::kNetSize; ++k) {
        EXPECT_LE(q->Red(k), 255);
        black += q->Red(k) == 0 && q->Green(k) == 0 && q->Blue(k) == 0;
        white += q->Red(k) == 255 && q->Green(k) == 255 && q->Blue(k) == 255;
    }
    EXPECT_EQ(black, 3);
    EXPECT_EQ(white, 1);
    EXPECT_EQ(Distance(*q, MapOf(*q, Rgb(0, 0, 0)), Rgb(0, 0, 0)), 0);
    q->~CNeuQuant();
}
