// The miscellaneous group's hot roads: inherited events through a parent
// chain, a variable read by name, and a date taken apart.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// The routine the script table lists first: each call passes its self and other to
// event_inherited_native, so a Create event loading code 0 goes on to its parent's Create.
void Inherit(CInstance* self, CInstance* other) { event_inherited_native(self, other); }
// Counts calls of Root across the whole process; only BM_Event_ThreeLevelsInherited resets it and
// checks it.
int64_t s_rootRuns = 0;
void Root(CInstance*, CInstance*) { ++s_rootRuns; }

// Code_SetScriptTable gets a count of 2 for these entries, and AddEvent's code indices 0 and 1
// select them by position.
const SScriptTableEntry kTable[] = {
    {"inherit", reinterpret_cast<CodeRoutine>(&Inherit)},
    {"root", reinterpret_cast<CodeRoutine>(&Root)},
};

// The object must already exist, because the Find result is used without a null check; each call
// inserts one Create event with subtype 0, keyed by Event_Key.
void AddEvent(int32_t objectIndex, int32_t codeIndex) {
    CObject* object = Object_Map.Find(objectIndex);
    auto* event = new CEvent;
    event->owner = objectIndex;
    event->LoadFromArchive(codeIndex);
    object->events.Insert(Event_Key(EVENT_CREATE, 0), event);
}

// A negative parent such as -100 is still stored in parentIndex, but no pParent or child link is
// made; the parent must be added before its children, as SChain does with c, b, a.
int32_t AddObject(int32_t parent) {
    const int32_t index = Object_Add();
    CObject* object = Object_Map.Find(index);
    object->parentIndex = parent;
    if (CObject* p = parent >= 0 ? Object_Map.Find(parent) : nullptr) {
        object->pParent = p;
        p->children.Insert(index, object);
    }
    return index;
}

// A whose parent is B whose parent is C; A and B start their Create with
// event_inherited, C's code is empty. Against it, one object with C's code alone.
struct SChain {
    CInstance* child = nullptr;
    CInstance* alone = nullptr;

    // Order matters: the script table and variables come first, every event is added before
    // Object_PrepareEvents, and instances are made only afterwards, with distinct ids 100001 and
    // 100002.
    SChain() {
        Code_SetScriptTable(kTable, 2);
        Code_Variable_Init(8, 8);
        Object_Init();
        const int32_t c = AddObject(-100);
        const int32_t b = AddObject(c);
        const int32_t a = AddObject(b);
        const int32_t lone = AddObject(-100);
        AddEvent(c, 1);
        AddEvent(b, 0);
        AddEvent(a, 0);
        AddEvent(lone, 1);
        Object_PrepareEvents();
        child = new CInstance(0, 0, 100001, a, false);
        alone = new CInstance(0, 0, 100002, lone, false);
    }
    // Instances are deleted before Object_Init resets the objects they refer to, then variables
    // and the table go.
    ~SChain() {
        delete child;
        delete alone;
        Object_Init();
        Code_Variable_Free();
        Code_SetScriptTable(nullptr, 0);
    }
};

void BM_Event_ThreeLevelsInherited(benchmark::State& state) {
    SChain chain;
    // Reset here because the counter is static and other runs of this function or the single-event
    // benchmark may have raised it.
    s_rootRuns = 0;
    // One call climbs from A's inherited call to B's and on to C, whose Root adds 1, so after N
    // iterations the count must be exactly N.
    for (auto _ : state) PerformInstanceEvent(chain.child, chain.child, EVENT_CREATE, 0);
    // The root's code ran once per chain: the inherited calls reached it.
    if (s_rootRuns != int64_t(state.iterations())) state.SkipWithError("the chain did not reach its root");
}
BENCHMARK(BM_Event_ThreeLevelsInherited);

// The same events' own cost: three events without the inherited calls.
void BM_Event_ThreeSingleEvents(benchmark::State& state) {
    // The lone object's Create is Root alone, so three calls match the three events of the chain
    // without any parent lookup.
    SChain chain;
    for (auto _ : state) {
        PerformInstanceEvent(chain.alone, chain.alone, EVENT_CREATE, 0);
        PerformInstanceEvent(chain.alone, chain.alone, EVENT_CREATE, 0);
        PerformInstanceEvent(chain.alone, chain.alone, EVENT_CREATE, 0);
    }
}
BENCHMARK(BM_Event_ThreeSingleEvents);

// Built-ins through the table, as compiled code calls them.
struct SMisc {
    CInstance* instance = nullptr;

    SMisc() {
        Code_Variable_Init(64, 64);
        Variable_BuiltIn_Init();
        Variable_CreateGlobalInstance(64, 64);
        InitMiscFunctions();
        instance = new CInstance(0, 0, 100001, -1, false);
        // Registered by id so the built-in can resolve the real id passed as its first argument
        // back to this instance.
        Instance_IdMap.Insert(instance->id, instance);
        for (const char* name : {"hp", "speedBoost", "comboCount", "gemsHeld", "ammo"}) {
            const int32_t slot = Code_Variable_SlotOfOrAdd(instance, name);
            // Each variable's value is its own slot number, so the value read back depends only on
            // which slot comboCount received.
            instance->GetOrAddSlot(slot)->SetReal(slot);
        }
    }
    ~SMisc() {
        Instance_IdMap.Clear();
        delete instance;
        Function_Free();
        Variable_FreeGlobalInstance();
        Variable_BuiltIn_Free();
        Code_Variable_Free();
    }
    // Starts at -1, which stays if Function_Find does not write an index.
    static int Index(const char* name) {
        int index = -1;
        Function_Find(name, &index);
        return index;
    }
};

void BM_VariableInstanceGet_ByName(benchmark::State& state) {
    SMisc misc;
    const int index = SMisc::Index("variable_instance_get");
    SValue id = SValue::Real(misc.instance->id);
    SValue name = SValue::String("comboCount");
    SValue* args[2] = {&id, &name};
    SValue result;
    for (auto _ : state) {
        // No calling instance is passed; the built-in finds the instance through the id argument
        // alone.
        VM_CallBuiltin(nullptr, nullptr, result, 2, index, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_VariableInstanceGet_ByName);

void BM_DateGetHour(benchmark::State& state) {
    SMisc misc;
    const int index = SMisc::Index("date_get_hour");
    // The same date value is used every pass, so each call does identical work.
    SValue date = SValue::Real(45000.4);
    SValue* args[1] = {&date};
    SValue result;
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, result, 1, index, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DateGetHour);

}  // namespace
