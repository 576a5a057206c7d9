// The layer built-ins through their registered routines: 10,000 sprite
// elements made on one layer and listed (good: 5 ms or less), and 100,000
// cell writes on a 256 x 256 tilemap (good: 2 ms or less).
#include <benchmark/benchmark.h>

#include <memory>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Layer.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

namespace {

BuiltinRoutine Routine(const char* name) {
    int index = -1;
    if (!Function_Find(name, &index)) return nullptr;
    return g_pFunctions[index].routine;
}

struct SLayerWorld {
    SLayerWorld() {
        CLayerManager::InitPools();
        g_LayerModel = true;
        g_LayerTargetRoom = -1;
        if (!Routine("layer_sprite_create")) Layer_RegisterFunctions();
        room = std::make_unique<CRoom>();
        Room_SetCurrent(room.get());
        layer = CLayerManager::AddLayer(room.get(), 0, "Bench");
    }
    ~SLayerWorld() {
        Room_SetCurrent(nullptr);
        room.reset();
    }
    std::unique_ptr<CRoom> room;
    CLayer* layer = nullptr;
};

void CreateAndList(BuiltinRoutine create, BuiltinRoutine list, const CLayer* layer) {
    SValue args[4] = {SValue::Real(layer->m_id), SValue::Real(0), SValue::Real(0), SValue::Real(1)};
    SValue result;
    for (int n = 0; n < 10000; ++n) {
        args[1].real = double(n);
        create(result, nullptr, nullptr, 4, args);
    }
    SValue listed;
    list(listed, nullptr, nullptr, 1, args);
    benchmark::DoNotOptimize(listed.pArray);
}

// A room that has held elements before: its maps keep their capacity and the
// element pool its records, as in a game that fills and empties a layer.
void BM_Layer_SpriteCreate10000ThenGetAllElements(benchmark::State& state) {
    SLayerWorld world;
    const BuiltinRoutine create = Routine("layer_sprite_create");
    const BuiltinRoutine list = Routine("layer_get_all_elements");
    for (auto _ : state) {
        CreateAndList(create, list, world.layer);
        state.PauseTiming();
        while (SLayerElement* e = world.layer->m_elements.first) CLayerManager::RemoveElement(world.room.get(), e->id, false, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Layer_SpriteCreate10000ThenGetAllElements)->Unit(benchmark::kMillisecond);

// A new room each time: the element map grows from its first size, and the
// fresh memory it takes is what mostly costs.
void BM_Layer_SpriteCreate10000ThenGetAllElements_NewRoom(benchmark::State& state) {
    auto world = std::make_unique<SLayerWorld>();
    const BuiltinRoutine create = Routine("layer_sprite_create");
    const BuiltinRoutine list = Routine("layer_get_all_elements");
    for (auto _ : state) {
        state.PauseTiming();
        world.reset();
        world = std::make_unique<SLayerWorld>();
        state.ResumeTiming();
        CreateAndList(create, list, world->layer);
    }
}
BENCHMARK(BM_Layer_SpriteCreate10000ThenGetAllElements_NewRoom)->Unit(benchmark::kMillisecond);

void BM_Tilemap_Set100000(benchmark::State& state) {
    SLayerWorld world;
    const BuiltinRoutine make = Routine("layer_tilemap_create");
    const BuiltinRoutine set = Routine("tilemap_set");
    SValue makeArgs[6] = {SValue::Real(world.layer->m_id), SValue::Real(0), SValue::Real(0), SValue::Real(0),
                          SValue::Real(256), SValue::Real(256)};
    SValue map;
    make(map, nullptr, nullptr, 6, makeArgs);
    SValue args[4] = {map, SValue::Real(0), SValue::Real(0), SValue::Real(0)};
    SValue result;
    for (auto _ : state) {
        uint32_t r = 1;
        for (int n = 0; n < 100000; ++n) {
            r = r * 1664525u + 1013904223u;
            args[1].real = double(r & 0xFF);
            args[2].real = double((r >> 8) & 0xFF);
            args[3].real = double((r >> 16) & 0xFF);
            set(result, nullptr, nullptr, 4, args);
        }
        benchmark::DoNotOptimize(result.real);
    }
}
BENCHMARK(BM_Tilemap_Set100000)->Unit(benchmark::kMillisecond);

}  // namespace
