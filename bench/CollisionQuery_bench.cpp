// place_meeting through the built-in entry against 2,000 solid instances of
// one object kept in the collision tree. Target: 2 us or less per call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Code/Code_Main.h"
#include "Function/Function_Game_Collision.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Names.h"

namespace {

void BM_PlaceMeetingTree(benchmark::State& state) {
    // These switches are set before the tables and the room are built.
    g_UseCollisionTree = true;
    g_BoxRounding = true;
    CollisionTree_AllInstances = false;
    Code_Variable_Init(16, 16);
    Object_Init();
    Sprite_Init();
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    const int sprite = Sprite_AddFromPixels(pixels.data(), 16, 16, 1, false, false, 8, 8);
    const int32_t wall = Object_Add(), mover = Object_Add();
    Object_Get(wall)->spriteIndex = sprite;
    Object_Get(mover)->spriteIndex = sprite;
    SRunRoom room;
    Run_SetCurrentRoom(&room);
    CollisionTree_Reset();
    std::vector<CInstance*> instances;
    // A fixed seed gives the same layout each run; 2,000 walls spread over 4000 x 4000 leaves
    // about 8,000 square pixels, some 89 pixels of side, per wall.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(0.0f, 4000.0f);
    for (int i = 0; i < 2000; ++i) {
        auto* instance = new CInstance(place(random), place(random), ++Instance_IdCounter, wall, true);
        Run_RoomAddInstance(instance);
        CollisionTree_AddInstance(instance);
        instances.push_back(instance);
    }
    // The caller belongs to the mover object, not to wall, and is indexed like the others.
    auto* self = new CInstance(0.0f, 0.0f, ++Instance_IdCounter, mover, true);
    Run_RoomAddInstance(self);
    CollisionTree_AddInstance(self);
    instances.push_back(self);

    SValue args[3] = {SValue::Real(0), SValue::Real(0), SValue::Real(wall)};
    SValue result;
    double hits = 0.0;
    for (auto _ : state) {
        // Each call tests a fresh random point, so the search path changes from one call to the
        // next; the results are summed so the calls are kept.
        args[0].real = static_cast<double>(place(random));
        args[1].real = static_cast<double>(place(random));
        F_place_meeting(result, self, nullptr, 3, args);
        hits += result.real;
    }
    benchmark::DoNotOptimize(hits);
    // If the first wall has left the tree, the timed calls searched an index that was not filled,
    // and the run is reported as failed.
    if (!CollisionTree_Holds(instances[0])) state.SkipWithError("target not indexed");

    // Teardown empties the tree and the room and clears the current room before the instances are
    // deleted.
    CollisionTree_Reset();
    room.active.Clear();
    Run_SetCurrentRoom(nullptr);
    Instance_IdMap.Clear();
    for (CInstance* i : instances) delete i;
    Object_Init();
    Sprite_Free();
    Code_Variable_Free();
}
// Five repetitions, with only their mean, median and spread reported.
BENCHMARK(BM_PlaceMeetingTree)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
