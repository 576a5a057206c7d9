// Allocator hot paths: a pooled allocation and free pair should cost tens of
// nanoseconds or less (a lock, a pop and a push, a chunk-table search).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Platform/MemoryManager.h"

static void BM_AllocFreePooled(benchmark::State& state) {
    MemoryManager::Init();
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = VN_Alloc(size);
        benchmark::DoNotOptimize(p);
        VN_Free(p);
    }
}
BENCHMARK(BM_AllocFreePooled)->Arg(16)->Arg(200)->Arg(16384);

// Many live blocks: frees search a chunk table of several entries.
static void BM_AllocFreePooledMixed(benchmark::State& state) {
    MemoryManager::Init();
    constexpr int kLive = 4096;
    static void* live[kLive];
    for (int i = 0; i < kLive; ++i) live[i] = VN_Alloc(1 + (i * 37) % 512);
    uint32_t r = 1;
    for (auto _ : state) {
        r = r * 1664525u + 1013904223u;
        int slot = static_cast<int>(r >> 20) % kLive;
        VN_Free(live[slot]);
        live[slot] = VN_Alloc(1 + (r >> 8) % 512);
        benchmark::DoNotOptimize(live[slot]);
    }
    for (void* p : live) VN_Free(p);
}
BENCHMARK(BM_AllocFreePooledMixed);

static void BM_AllocFreeGuarded(benchmark::State& state) {
    MemoryManager::Init();
    for (auto _ : state) {
        void* p = VN_Alloc(2000);
        benchmark::DoNotOptimize(p);
        VN_Free(p);
    }
}
BENCHMARK(BM_AllocFreeGuarded);

static void BM_SystemMallocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = malloc(static_cast<size_t>(state.range(0)));
        benchmark::DoNotOptimize(p);
        free(p);
    }
}
BENCHMARK(BM_SystemMallocFree)->Arg(16)->Arg(2000);
