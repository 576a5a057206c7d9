// Number text of the object runtime: 1,000,000 doubles of mixed magnitudes to
// their shortest text. Good: 0.5 s or less per million.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Javascript/JS_Convert.h"

static void BM_ShortestNumberText(benchmark::State& state) {
    std::vector<double> values(1000000);
    uint64_t r = 88172645463325252ull;
    for (double& v : values) {
        r ^= r << 13, r ^= r >> 7, r ^= r << 17;
        const int kind = static_cast<int>(r % 4);
        const double unit = static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
        v = kind == 0 ? static_cast<double>(r % 100000)                      // integers
            : kind == 1 ? unit * 1000.0                                       // fractions
            : kind == 2 ? unit * 1e25                                         // large
                        : unit * 1e-9;                                        // small
    }
    char buffer[64];
    for (auto _ : state) {
        size_t total = 0;
        for (double v : values) {
            const char* end = JS_DoubleToText(buffer, v, 0, sizeof buffer);
            total += static_cast<size_t>(end - buffer);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ShortestNumberText)->Unit(benchmark::kMillisecond);
