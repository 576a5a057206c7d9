// The call entry of compiled code and the argument getters. Targets: a call with
// three real arguments into a trivial built-in in about 15 ns or less, with no
// heap allocation ("heap/call" counts the C library's allocations per call).
#include <benchmark/benchmark.h>

#include <cstddef>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

#include "HeapCalls.h"

namespace {

void Trivial(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(args[0].real); }

void Add3(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(KLGR(args, 0) + KLGR(args, 1) + KLGR(args, 2));
}

class CTable {
public:
    CTable() {
        Code_RegisterBuiltin("bench_trivial", Trivial, 3);
        Code_RegisterBuiltin("bench_add3", Add3, 3);
    }
    ~CTable() { Function_Free(); }
};

void MeasureHeap(benchmark::State& state, long before) {
    s_countHeap = false;
    state.counters["heap/call"] =
        benchmark::Counter(static_cast<double>(s_heapCalls - before) / static_cast<double>(state.iterations()));
}

void BM_CallBuiltin_ThreeRealsTrivial(benchmark::State& state) {
    CTable table;
    SValue a = SValue::Real(1), b = SValue::Real(2), c = SValue::Real(3);
    SValue* args[3] = {&a, &b, &c};
    SValue result;
    const long before = s_heapCalls;
    s_countHeap = true;
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, result, 3, 0, args);
        benchmark::DoNotOptimize(result);
    }
    MeasureHeap(state, before);
}
BENCHMARK(BM_CallBuiltin_ThreeRealsTrivial);

void BM_CallBuiltin_ThreeRealsThroughGetters(benchmark::State& state) {
    CTable table;
    SValue a = SValue::Real(1), b = SValue::Int32(2), c = SValue::Real(3);
    SValue* args[3] = {&a, &b, &c};
    SValue result;
    const long before = s_heapCalls;
    s_countHeap = true;
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, result, 3, 1, args);
        benchmark::DoNotOptimize(result);
    }
    MeasureHeap(state, before);
}
BENCHMARK(BM_CallBuiltin_ThreeRealsThroughGetters);

// A call whose result held a string: the release after the routine.
void BM_CallBuiltin_ResultHeldString(benchmark::State& state) {
    CTable table;
    SValue a = SValue::Real(1), b = SValue::Real(2), c = SValue::Real(3);
    SValue* args[3] = {&a, &b, &c};
    SValue keep = SValue::String("kept");
    SValue result;
    for (auto _ : state) {
        result = keep;  // shared record: no allocation, the call drops the reference
        VM_CallBuiltin(nullptr, nullptr, result, 3, 0, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CallBuiltin_ResultHeldString);

void BM_KLGI32_Real(benchmark::State& state) {
    SValue args[1] = {SValue::Real(1234.75)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(KLGI32(args, 0));
    }
}
BENCHMARK(BM_KLGI32_Real);

void BM_KLGR_Int32(benchmark::State& state) {
    SValue args[1] = {SValue::Int32(-77)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(KLGR(args, 0));
    }
}
BENCHMARK(BM_KLGR_Int32);

void BM_KLGS_String(benchmark::State& state) {
    SValue args[1] = {SValue::String("sprite")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(args);
        benchmark::DoNotOptimize(KLGS(args, 0));
    }
}
BENCHMARK(BM_KLGS_String);

// A number read as text is formatted on the stack into the text arena: no allocation.
void BM_KLGS_Real(benchmark::State& state) {
    SValue args[1] = {SValue::Real(12.5)};
    const long before = s_heapCalls;
    s_countHeap = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KLGS(args, 0));
        TempString_Reset();
    }
    MeasureHeap(state, before);
}
BENCHMARK(BM_KLGS_Real);

}  // namespace
