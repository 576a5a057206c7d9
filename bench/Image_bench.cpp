// Decoding a 2048 x 2048 texture page from PNG, as a page's first bind does.
#include <benchmark/benchmark.h>

#include <vector>

#include "ArchiveWriter.h"
#include "Graphics/Graphics_Image.h"

static void BM_DecodePNGPage2048(benchmark::State& state) {
    constexpr int kSide = 2048;
    // Sprite-like content: 32 x 32 cells of gradients with transparent gaps.
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool gap = (x % 32) < 2 || (y % 32) < 2;
            pixels[size_t(y) * kSide + x] = gap ? 0u : 0xFF000000u | uint32_t(x & 0xFF) | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF) << 16;
        }
    const std::vector<uint8_t> png = vntools::EncodePNG(kSide, kSide, pixels);
    for (auto _ : state) {
        int w = 0, h = 0;
        uint32_t* decoded = LoadPNGToBitmap32(png.data(), png.size(), &w, &h, 1);
        benchmark::DoNotOptimize(decoded);
        FreeLoadedPNG(decoded);
    }
}
BENCHMARK(BM_DecodePNGPage2048)->Unit(benchmark::kMillisecond);
