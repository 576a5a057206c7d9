// The collision index and pass. Targets: an area query over 5,000 indexed
// instances in 2 us or less; one collision pass over 2,000 moving instances
// (every one on the collision-event list) in 1 ms or less.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Code/Code_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Collision.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// A room of n instances of one object with a collision event for itself,
// scattered over a 4000 x 4000 area, each with a 16 x 16 box.
struct SCollisionGame {
    // The room lives as long as the game and is made the current room in the constructor.
    SRunRoom room;
    std::vector<CInstance*> instances;

    // Tables, sprite and object come first; the event is inserted before Object_BuildEventLists so
    // that the built lists include it.
    explicit SCollisionGame(int n) {
        g_UseCollisionTree = true;
        g_BoxRounding = true;
        Code_Variable_Init(16, 16);
        Object_Init();
        Sprite_Init();
        std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
        const int sprite = Sprite_AddFromPixels(pixels.data(), 16, 16, 1, false, false, 8, 8);
        const int32_t object = Object_Add();
        Object_Get(object)->spriteIndex = sprite;
        auto* event = new CEvent;
        event->owner = object;
        // The event is keyed as a collision with the object's own index, so every instance
        // collides with every other.
        Object_Get(object)->events.Insert(Event_Key(EVENT_COLLISION, object), event);
        Object_BuildEventLists();
        Run_SetCurrentRoom(&room);
        CollisionTree_Reset();
        // Seed 3 fixes the layout; 5,000 instances over 16,000,000 square pixels leave about 3,200
        // each.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> place(0.0f, 4000.0f);
        for (int i = 0; i < n; ++i) {
            auto* instance = new CInstance(place(random), place(random), ++Instance_IdCounter, object, true);
            Run_RoomAddInstance(instance);
            CollisionTree_AddInstance(instance);
            instances.push_back(instance);
        }
    }
    // The tree and room are emptied and the id map cleared before any instance is deleted; the
    // collision pairs are freed last.
    ~SCollisionGame() {
        CollisionTree_Reset();
        room.active.Clear();
        Run_SetCurrentRoom(nullptr);
        Instance_IdMap.Clear();
        for (CInstance* i : instances) delete i;
        Object_Init();
        Sprite_Free();
        Code_Variable_Free();
        Collision_FreePairs();
    }
};

void BM_CollisionTreeAreaQuery(benchmark::State& state) {
    SCollisionGame game(5000);
    // Positions are brought into the tree before the query; a tree shorter than three levels means
    // the instances were not indexed.
    CollisionTree_RefreshMoved();
    CCollisionTree* tree = CollisionTree_Get();
    if (!tree || tree->Height() < 3) state.SkipWithError("instances not indexed");
    std::mt19937 random(5);
    std::uniform_int_distribution<int> place(0, 3900);
    int32_t total = 0;
    for (auto _ : state) {
        const int x = place(random), y = place(random);
        int32_t count = 0;
        // x and y run 0 to 3900, so the 100 x 100 box stays inside the area; about 5,000 x 10,000
        // / 16,000,000, that is 3, origins fall in a box, plus a few boxes crossing its edge.
        tree->Search(tree->Root(), STreeBox{x, y, x + 100, y + 100}, count, nullptr, nullptr);
        total += count;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CollisionTreeAreaQuery);

void BM_CollisionPassMoving(benchmark::State& state) {
    SCollisionGame game(2000);
    float step = 1.0f;
    for (auto _ : state) {
        // The step flips sign, so instances go right one pixel and back, never drifting, yet every
        // one moves in each pass.
        for (CInstance* i : game.instances) i->SetPosition(i->x + step, i->y);
        step = -step;
        HandleCollision();
    }
}
BENCHMARK(BM_CollisionPassMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
