// The alarm, timeline and boundary phases over a room of 5,000 instances.
// Targets: the alarm phase (twelve alarm lists, every instance counting down
// one alarm, none firing) in 0.5 ms or less; the Outside Room and Intersect
// Boundary tests of 5,000 instances in 0.5 ms or less.
#include <benchmark/benchmark.h>

#include "Code/Code_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Alarm.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Variable/Variable_Names.h"

namespace {

void EmptyEvent(CInstance*, CInstance*) {}
const SScriptTableEntry kScripts[] = {{"empty", reinterpret_cast<CodeRoutine>(&EmptyEvent)}};

// n objects, each with the given events (type, subtype pairs), and a room.
struct SPassGame {
    SRunRoom runRoom;
    CRoom* room = nullptr;

    SPassGame(int objects, std::initializer_list<std::pair<int32_t, int32_t>> events) {
        Code_Variable_Init(16, 16);
        Code_SetScriptTable(kScripts, 1);
        Object_Init();
        for (int i = 0; i < objects; ++i) {
            const int32_t index = Object_Add();
            for (auto [type, subtype] : events) {
                auto* event = new CEvent;
                event->owner = index;
                event->LoadFromArchive(0);
                Object_Get(index)->events.Insert(Event_Key(type, subtype), event);
            }
        }
        Object_PrepareEvents();
        Object_BuildEventLists();
        Run_SetCurrentRoom(&runRoom);
        room = new CRoom;
        room->m_width = 1000;
        room->m_height = 1000;
        Room_Current = room;
    }
    ~SPassGame() {
        Room_Current = nullptr;
        delete room;
        for (CInstance* i = runRoom.active.first; i;) {
            CInstance* next = i->pNext;
            delete i;
            i = next;
        }
        Run_SetCurrentRoom(nullptr);
        Instance_IdMap.Clear();
        CollisionTree_Reset();
        Object_FreeEventLists();
        Object_FreeAll();
        Code_SetScriptTable(nullptr, 0);
        Code_Variable_Free();
    }
    CInstance* Add(int32_t object, float x) {
        auto* instance = new CInstance(x, 10.0f, ++Instance_IdCounter, object, true);
        Run_RoomAddInstance(instance);
        return instance;
    }
};

void BM_HandleAlarm_5000(benchmark::State& state) {
    SPassGame game(50, {{EVENT_ALARM, 0}, {EVENT_ALARM, 5}});
    for (int i = 0; i < 5000; ++i) game.Add(i % 50, 0.0f)->alarm[0] = 1 << 30;
    for (auto _ : state) HandleAlarm();
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_HandleAlarm_5000)->Unit(benchmark::kMicrosecond);

void BM_HandleOther_Room_5000(benchmark::State& state) {
    SPassGame game(50, {{EVENT_OTHER, 0}, {EVENT_OTHER, 1}});
    for (int i = 0; i < 5000; ++i) game.Add(i % 50, static_cast<float>(i % 1200));
    for (auto _ : state) HandleOther();
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_HandleOther_Room_5000)->Unit(benchmark::kMicrosecond);

}  // namespace
