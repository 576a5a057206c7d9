// The event performer and the instance life cycle. Targets: performing an
// empty event in 50 ns or less; one Step pass over 5,000 instances whose Step
// is empty in 0.5 ms or less; creating and destroying an instance in 2 us or less.
#include <benchmark/benchmark.h>

#include <vector>

#include "Code/Code_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Lists.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Room.h"
#include "Variable/Variable_Names.h"

namespace {

void EmptyEvent(CInstance*, CInstance*) {}

const SScriptTableEntry kScripts[] = {{"empty", reinterpret_cast<CodeRoutine>(&EmptyEvent)}};

// A game of n objects each with an empty Step, and a running room.
struct SGame {
    SRunRoom room;

    explicit SGame(int objects) {
        Code_Variable_Init(16, 16);
        Code_SetScriptTable(kScripts, 1);
        Object_Init();
        for (int i = 0; i < objects; ++i) {
            const int32_t index = Object_Add();
            auto* event = new CEvent;
            event->owner = index;
            event->LoadFromArchive(0);
            Object_Get(index)->events.Insert(Event_Key(EVENT_STEP, 0), event);
        }
        Object_PrepareEvents();
        Object_BuildEventLists();
        Run_SetCurrentRoom(&room);
    }
    ~SGame() {
        for (CInstance* i = room.active.first; i;) {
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
    CInstance* Add(int32_t object) {
        auto* instance = new CInstance(0, 0, ++Instance_IdCounter, object, true);
        Run_RoomAddInstance(instance);
        return instance;
    }
};

void BM_PerformInstanceEvent_Empty(benchmark::State& state) {
    SGame game(1);
    CInstance* instance = game.Add(0);
    for (auto _ : state) PerformInstanceEvent(instance, instance, EVENT_STEP, 0);
}
BENCHMARK(BM_PerformInstanceEvent_Empty);

// One Step pass as the frame runs it: the objects listed for Step in ascending
// order, each object's own instances, skipping removed and new ones.
void StepPass(int32_t subtype) {
    const int64_t threshold = Run_PassCounter++;
    const SEventList& list = Object_EventList(EVENT_STEP, subtype);
    for (int32_t k = 0; k < list.count; ++k) {
        const CObject* object = Object_Get(list.objects[k]);
        if (!object) continue;
        for (const SObjectInstanceNode* node = object->ownInstances.head; node && node->instance;) {
            const SObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if (instance->IsActive() && instance->creationSerial <= threshold)
                PerformInstanceEvent(instance, instance, EVENT_STEP, subtype);
            node = next;
        }
    }
}

void BM_StepPass_5000(benchmark::State& state) {
    SGame game(50);
    for (int i = 0; i < 5000; ++i) game.Add(i % 50);
    for (auto _ : state) StepPass(0);
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_StepPass_5000)->Unit(benchmark::kMicrosecond);

// Create with its PreCreate and Create (none defined), destroy with Destroy
// and CleanUp, then free as the room does at the end of the frame.
void BM_CreateAndDestroy(benchmark::State& state) {
    SGame game(1);
    for (int i = 0; i < 100; ++i) game.Add(0);  // a room that is not empty
    for (auto _ : state) {
        CInstance* instance = Command_CreateInstance(0, 10.0f, 20.0f);
        Command_DestroyInstance(instance);
        game.room.active.Remove(instance);
        Instance_IdMap.Remove(instance->id);
        delete instance;
    }
}
BENCHMARK(BM_CreateAndDestroy);

// The end-of-frame sweep of a room of n instances (over 50 objects) where every
// other one was destroyed: the freeing must stay linear in n.
void BM_RemoveDeadInstances(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    SGame game(50);
    Run_SetCurrentRoom(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto* room = new CRoom;
        Room_SetCurrent(room);
        for (int32_t i = 0; i < n; ++i) {
            CInstance* instance = room->AddInstance(i % 50, 0.0f, 0.0f);
            if (i % 2) {
                instance->flags |= INSTANCE_DELETED;
                ++Run_DeletedInstanceCount;
            }
        }
        state.ResumeTiming();
        room->RemoveDeadInstances();
        state.PauseTiming();
        Room_SetCurrent(nullptr);
        delete room;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n / 2);
}
BENCHMARK(BM_RemoveDeadInstances)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
