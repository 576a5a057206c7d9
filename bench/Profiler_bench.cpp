// The profiler's marks: a begin and end pair while profiling (a tree lookup,
// two clock reads each), and the same marks with profiling off (one test).
#include <benchmark/benchmark.h>

#include "Debug/Profiler.h"

namespace {

void BM_ProfilerBeginEnd(benchmark::State& state) {
    g_Profiler.Init("bench_profile.txt", 0);
    g_Profiler.StartFrame();
    Profiler_Begin(PROFILE_RUNNER, ePS_DoAStep);
    for (int i = 0; i < 8; ++i) {
        Profiler_Begin(PROFILE_BUILTIN, i);
        Profiler_End();
    }
    for (auto _ : state) {
        Profiler_Begin(PROFILE_BUILTIN, 5);
        Profiler_End();
    }
    Profiler_End();
    g_Profiler.Shutdown();
}
BENCHMARK(BM_ProfilerBeginEnd);

void BM_ProfilerMarksOff(benchmark::State& state) {
    g_bProfile = false;
    for (auto _ : state) {
        Profiler_Begin(PROFILE_BUILTIN, 5);
        Profiler_End();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfilerMarksOff);

}  // namespace
