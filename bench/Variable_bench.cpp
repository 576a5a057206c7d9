// Slot access and with-statements: the roads compiled code takes to variables
// and to the instances of a target.
#include <benchmark/benchmark.h>

#include <vector>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_With.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// An instance with as many slots as a typical game object uses.
void BM_GetOrAddSlot_Existing(benchmark::State& state) {
    CScriptObject* object = CScriptObject::Allocate(64, VALUE_UNSET, false);
    for (int32_t n = 0; n < 40; ++n) object->GetOrAddSlot(n * 13)->SetReal(n);
    int32_t n = 0;
    for (auto _ : state) {
        SValue* cell = object->GetOrAddSlot((n & 31) * 13);
        benchmark::DoNotOptimize(cell);
        ++n;
    }
    delete object;
}
BENCHMARK(BM_GetOrAddSlot_Existing);

// Slot read by id through the access layer (a slot of another instance).
void BM_GetOnInstance_Slot(benchmark::State& state) {
    Code_Variable_Init(64, 64);
    CInstance* instance = new CInstance(0, 0, 100001, -1, true);
    for (int32_t n = 0; n < 40; ++n) instance->GetOrAddSlot(n)->SetReal(n);
    SValue out;
    int32_t n = 0;
    for (auto _ : state) {
        Variable_GetOnInstance(instance, VARIABLE_SLOT_BASE + (n & 31), ARRAY_INDEX_NONE, &out);
        benchmark::DoNotOptimize(out);
        ++n;
    }
    delete instance;
    Code_Variable_Free();
}
BENCHMARK(BM_GetOnInstance_Slot);

// A room of instances of one object, entered in the room list and the
// object's list.
struct SRoom {
    int32_t object = -1;
    std::vector<CInstance*> instances;
    SRunRoom runRoom;

    explicit SRoom(int n) {
        Code_Variable_Init(64, 64);
        Object_Init();
        object = Object_Add();
        Run_SetCurrentRoom(&runRoom);
        for (int i = 0; i < n; ++i) {
            CInstance* instance = new CInstance(0, 0, ++Instance_IdCounter, object, true);
            instances.push_back(instance);
            runRoom.active.Append(instance);
        }
    }
    ~SRoom() {
        runRoom.active.Clear();
        Run_SetCurrentRoom(nullptr);
        for (CInstance* i : instances) delete i;
        Object_Init();
        Code_Variable_Free();
    }
};

// with (object) { x += 1 }-shaped loop over the object's instances.
void BM_With_Object(benchmark::State& state) {
    SRoom room(static_cast<int>(state.range(0)));
    CInstance* caller = new CInstance(0, 0, 0, -1, true);
    CInstance* self = caller;
    CInstance* other = caller;
    for (auto _ : state) {
        SWithIterator with;
        if (with.Begin(&self, &other, room.object) > 0) {
            do {
                self->x += 1.0f;
            } while (with.Next(&self, &other));
        }
        with.End(&self, &other);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete caller;
}
BENCHMARK(BM_With_Object)->Arg(1000);

void BM_With_All(benchmark::State& state) {
    SRoom room(static_cast<int>(state.range(0)));
    CInstance* caller = new CInstance(0, 0, 0, -1, true);
    CInstance* self = caller;
    CInstance* other = caller;
    for (auto _ : state) {
        SWithIterator with;
        if (with.Begin(&self, &other, -3) > 0) {
            do {
                self->x += 1.0f;
            } while (with.Next(&self, &other));
        }
        with.End(&self, &other);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete caller;
}
BENCHMARK(BM_With_All)->Arg(1000);

}  // namespace
