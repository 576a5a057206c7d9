// Writing and reading 1,000 f32 items through the typed road of a buffer.
#include <benchmark/benchmark.h>

#include "Buffer/IBuffer.h"

static void BM_BufferF32WriteRead(benchmark::State& state) {
    IBuffer buffer(4000, BUFFER_KIND_FIXED, 4);
    SValue item = SValue::Real(0.5);
    SValue result;
    double sum = 0;
    for (auto _ : state) {
        buffer.Seek(eBuffer_SeekStart, 0);
        for (int i = 0; i < 1000; ++i) buffer.Write(eBuffer_F32, item);
        buffer.Seek(eBuffer_SeekStart, 0);
        for (int i = 0; i < 1000; ++i) {
            buffer.Read(eBuffer_F32, result);
            sum += result.real;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BufferF32WriteRead);
