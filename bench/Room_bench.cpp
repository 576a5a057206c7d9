// The room maps: finding a layer, an element or an instance's element by id is
// one hash probe sequence (good: 20 ns or less).
#include <benchmark/benchmark.h>

#include <vector>

#include "Room/Room_HashMap.h"

namespace {

// A map filled like a busy room's element map: ids handed out in sequence,
// with every other one removed again (the map keeps its grown capacity).
void BM_RoomMap_FindHit(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    CHashMap<int> map(128);
    static int values[1];
    for (int32_t id = 0; id < 2 * n; ++id) map.Insert(id, values);
    for (int32_t id = 0; id < 2 * n; id += 2) map.Delete(id);
    uint32_t r = 1;
    for (auto _ : state) {
        r = r * 1664525u + 1013904223u;
        const int32_t id = int32_t((r >> 8) % uint32_t(n)) * 2 + 1;
        benchmark::DoNotOptimize(map.Find(id));
    }
}
BENCHMARK(BM_RoomMap_FindHit)->Arg(64)->Arg(1000)->Arg(20000);

void BM_RoomMap_FindMiss(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    CHashMap<int> map(128);
    static int values[1];
    for (int32_t id = 0; id < n; ++id) map.Insert(id * 2, values);
    uint32_t r = 1;
    for (auto _ : state) {
        r = r * 1664525u + 1013904223u;
        const int32_t id = int32_t((r >> 8) % uint32_t(n)) * 2 + 1;
        benchmark::DoNotOptimize(map.Find(id));
    }
}
BENCHMARK(BM_RoomMap_FindMiss)->Arg(1000);

// The same id looked up again and again (an element built-in on one element).
void BM_RoomMap_FindSame(benchmark::State& state) {
    CHashMap<int> map(128);
    static int values[1];
    for (int32_t id = 0; id < 500; ++id) map.Insert(id, values);
    for (auto _ : state) benchmark::DoNotOptimize(map.Find(321));
}
BENCHMARK(BM_RoomMap_FindSame);

}  // namespace
