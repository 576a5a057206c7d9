// A ds_map filled with 10,000 real keys (each add looks for an equal key
// within the precision), then walked from the first key to the last.
#include <benchmark/benchmark.h>

#include "Support/Support_DsMap.h"

static void BM_DsMapAddAndWalkRealKeys(benchmark::State& state) {
    constexpr int kKeys = 10000;
    int64_t visited = 0;
    for (auto _ : state) {
        CDsMap map;
        for (int i = 0; i < kKeys; ++i) map.Add(SValue::Real(i * 0.5), SValue::Real(i));
        for (const SValue* key = map.FindFirst(); key; key = map.FindNext(*key)) ++visited;
    }
    benchmark::DoNotOptimize(visited);
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_DsMapAddAndWalkRealKeys)->Unit(benchmark::kMillisecond);
