// Hot paths of the value core as compiled scripts use them.
#include <benchmark/benchmark.h>

#include "Code/Code_Array.h"
#include "Code/Code_Compare.h"
#include "Code/Code_Value.h"

namespace {

// A copy of a string value and its release (count up, count down under the lock).
void BM_Value_StringCopyRelease(benchmark::State& state) {
    SValue source = SValue::String("a string held by a variable");
    for (auto _ : state) {
        SValue copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Value_StringCopyRelease);

// Assignment of a string over a string (release of the old, share of the new).
void BM_Value_StringAssign(benchmark::State& state) {
    SValue a = SValue::String("first");
    SValue b = SValue::String("second");
    SValue slot;
    for (auto _ : state) {
        slot = a;
        slot = b;
        benchmark::DoNotOptimize(slot);
    }
}
BENCHMARK(BM_Value_StringAssign);

void BM_Value_RealAdd(benchmark::State& state) {
    SValue a = SValue::Real(1.5);
    SValue b = SValue::Real(2.25);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        SValue sum = a + b;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Value_RealAdd);

void BM_Value_RealAddInPlace(benchmark::State& state) {
    SValue a = SValue::Real(0);
    SValue b = SValue::Real(1);
    for (auto _ : state) {
        a += b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Value_RealAddInPlace);

// a[i] = x on an existing element of an array the value owns.
void BM_Value_ArrayElementWrite(benchmark::State& state) {
    SValue array;
    SValue zero = SValue::Real(0);
    for (int i = 0; i < 64; ++i) Code_SetIndexed(&array, &zero, i);
    SValue x = SValue::Real(3);
    int i = 0;
    for (auto _ : state) {
        Code_SetIndexed(&array, &x, i);
        i = (i + 1) & 63;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Value_ArrayElementWrite);

// x = a[i] into a slot.
void BM_Value_ArrayElementRead(benchmark::State& state) {
    SValue array;
    SValue one = SValue::Real(1);
    for (int i = 0; i < 64; ++i) Code_SetIndexed(&array, &one, i);
    SValue out;
    int i = 0;
    for (auto _ : state) {
        Code_GetIndexed(&out, &array, i);
        i = (i + 1) & 63;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Value_ArrayElementRead);

void BM_Value_CompareReals(benchmark::State& state) {
    SValue a = SValue::Real(1.0);
    SValue b = SValue::Real(1.000001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        int32_t order = Value_Compare(a, b, 1, g_CompareEpsilon);
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_Value_CompareReals);

void BM_Value_LessThanInt(benchmark::State& state) {
    SValue a = SValue::Real(3.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        bool less = a < 4;
        benchmark::DoNotOptimize(less);
    }
}
BENCHMARK(BM_Value_LessThanInt);

}  // namespace
