// The built-in variable road: one table index and one indirect call per read or
// write of an instance's built-in variable, with no allocation.
#include <benchmark/benchmark.h>

#include "Code/Code_Value.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

struct SBuiltinWorld {
    CInstance* instance;
    SBuiltinWorld() {
        Code_Variable_Init(16, 16);
        Variable_BuiltIn_Init();
        instance = new CInstance(0, 0, 100001, -1, false);
    }
    ~SBuiltinWorld() {
        delete instance;
        Variable_BuiltIn_Free();
        Code_Variable_Free();
    }
};

// x read, then x written through the instance's position setter.
void BM_BuiltinVariable_XReadWrite(benchmark::State& state) {
    SBuiltinWorld world;
    const int32_t x = Variable_BuiltIn_Find("x");
    SValue out;
    SValue value = SValue::Real(0.0);
    for (auto _ : state) {
        Variable_GetOnInstance(world.instance, x, ARRAY_INDEX_NONE, &out);
        value.real = out.real + 1.0;
        Variable_SetValue(world.instance, x, ARRAY_INDEX_NONE, &value);
    }
    benchmark::DoNotOptimize(out);
}
BENCHMARK(BM_BuiltinVariable_XReadWrite);

// alarm[n] -= 1 over the twelve alarms.
void BM_BuiltinVariable_Alarm(benchmark::State& state) {
    SBuiltinWorld world;
    const int32_t alarm = Variable_BuiltIn_Find("alarm");
    SValue out;
    SValue value = SValue::Real(0.0);
    int32_t n = 0;
    for (auto _ : state) {
        const int32_t index = n++ % 12;
        Variable_GetOnInstance(world.instance, alarm, index, &out);
        value.real = out.real - 1.0;
        Variable_SetValue(world.instance, alarm, index, &value);
    }
    benchmark::DoNotOptimize(out);
}
BENCHMARK(BM_BuiltinVariable_Alarm);

}  // namespace
