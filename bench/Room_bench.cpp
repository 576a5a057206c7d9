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

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"

namespace {

// Adding a sprite element to a layer and removing it again after warm-up:
// records come from the pools, the maps keep their capacity. "refills" counts
// pool refills during the measured loop (0 expected).
void BM_Layer_AddRemoveElement(benchmark::State& state) {
    CRoom room;
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Bench");
    for (int i = 0; i < 64; ++i) CLayerManager::AddElement(&room, layer, CLayerManager::AllocElement(eLayerElement_Sprite), true);
    const int32_t refillBefore = CLayerManager::PoolRefillSize(eLayerElement_Sprite);
    for (auto _ : state) {
        const int32_t id = CLayerManager::AddElement(&room, layer, CLayerManager::AllocElement(eLayerElement_Sprite), true);
        CLayerManager::RemoveElement(&room, id, false, false);
    }
    state.counters["refills"] = double(CLayerManager::PoolRefillSize(eLayerElement_Sprite) != refillBefore);
}
BENCHMARK(BM_Layer_AddRemoveElement);

}  // namespace
