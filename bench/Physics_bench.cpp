// The physics world. Targets: one frame's update of 500 dynamic boxes settling
// on a floor (kit steps, copy back to the instances and the Collision events
// of every contact) in 4 ms or less; one step of 5,000 particles in 4 ms or less.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "Code/Code_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_World.h"
#include "Run/Run_Room.h"
#include "Variable/Variable_Names.h"

namespace {

// A floor and n boxes of 16 x 16 pixels in loose rows above it; the boxes'
// object has Collision events with itself and with the floor.
struct SPhysicsGame {
    SRunRoom room;
    std::vector<CInstance*> instances;
    CPhysicsWorld* world;

    explicit SPhysicsGame(int n) {
        Code_Variable_Init(16, 16);
        Object_Init();
        Object_RecordPairsFlag = true;
        const int32_t floorObject = Object_Add();
        const int32_t boxObject = Object_Add();
        for (int32_t other : {floorObject, boxObject}) {
            auto* event = new CEvent;
            event->owner = boxObject;
            Object_Get(boxObject)->events.Insert(Event_Key(EVENT_COLLISION, other), event);
        }
        Object_BuildEventLists();
        Run_SetCurrentRoom(&room);
        world = new CPhysicsWorld(60, 0.1f);
        room.physicsWorld = world;

        CPhysicsFixture* floor = PhysicsFixture_Create();
        floor->SetBoxShape(80.0f, 1.0f);
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(0.8f, 0.8f);
        box->def.density = 1.0f;
        Add(floorObject, 800.0f, 1000.0f, floor);
        for (int i = 0; i < n; ++i) Add(boxObject, 40.0f + (i % 50) * 30.0f + (i / 50) % 2 * 8.0f, 960.0f - (i / 50) * 20.0f, box);
        PhysicsFixture_DeleteAll();
    }
    void Add(int32_t object, float x, float y, CPhysicsFixture* fixture) {
        auto* instance = new CInstance(x, y, ++Instance_IdCounter, object, true);
        Run_RoomAddInstance(instance);
        world->BindFixture(fixture, instance, 0.0f, 0.0f);
        instances.push_back(instance);
    }
    ~SPhysicsGame() {
        delete world;
        room.physicsWorld = nullptr;
        room.active.Clear();
        Run_SetCurrentRoom(nullptr);
        Instance_IdMap.Clear();
        for (CInstance* i : instances) delete i;
        CollisionTree_Reset();
        Object_RecordPairsFlag = false;
        Object_Init();
        Code_Variable_Free();
    }
};

void BM_PhysicsFrame500Boxes(benchmark::State& state) {
    SPhysicsGame game(500);
    for (int frame = 0; frame < 30; ++frame) game.world->Update(60, false);  // falling into a pile
    for (auto _ : state) game.world->Update(60, false);
}
BENCHMARK(BM_PhysicsFrame500Boxes)->Unit(benchmark::kMillisecond)->Iterations(120);


// 5,000 liquid particles settling in a box of four static walls: one world
// step (one kit step and one particle step). Target: 4 ms or less.
void BM_PhysicsStep5000Particles(benchmark::State& state) {
    SRunRoom room;
    Run_SetCurrentRoom(&room);
    auto* world = new CPhysicsWorld(60, 0.1f);
    room.physicsWorld = world;
    b2BodyDef def;
    b2Body* walls = world->m_pWorld->CreateBody(&def);
    b2PolygonShape wall;
    wall.SetAsBox(20.0f, 0.5f, b2Vec2(20.0f, 40.0f), 0.0f);  // floor
    walls->CreateFixture(&wall, 0.0f);
    wall.SetAsBox(0.5f, 20.0f, b2Vec2(0.0f, 20.0f), 0.0f);
    walls->CreateFixture(&wall, 0.0f);
    wall.SetAsBox(0.5f, 20.0f, b2Vec2(40.0f, 20.0f), 0.0f);
    walls->CreateFixture(&wall, 0.0f);
    CPhysicsParticleSystem& particles = *world->m_pParticles;
    particles.m_radius = 0.2f;
    for (int i = 0; i < 5000; ++i)
        particles.CreateParticle(0, b2Vec2(1.0f + 0.3f * float(i % 100), 20.0f + 0.3f * float(i / 100)),
                                 b2Vec2(0.0f, 0.0f), {64, 128, 255, 255}, 0);
    for (int frame = 0; frame < 30; ++frame) world->Update(60, false);  // pouring into the box
    for (auto _ : state) world->Update(60, false);
    state.counters["particles"] = particles.Count();
    room.physicsWorld = nullptr;
    delete world;
    Run_SetCurrentRoom(nullptr);
}
BENCHMARK(BM_PhysicsStep5000Particles)->Unit(benchmark::kMillisecond)->Iterations(120)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
