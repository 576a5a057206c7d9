// Writing and reading 1,000 f32 items through the typed road of a buffer, and
// inflating a large zlib stream.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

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

// Inflating about 64 KiB of zlib input into 64 MiB of output: the output
// block doubles, so the copies stay linear in the output.
static void BM_BufferDecompress64MiB(benchmark::State& state) {
    static const std::vector<uint8_t> packed = [] {
        const std::vector<uint8_t> zeros(size_t(64) << 20, 0);
        uLongf size = compressBound(uLong(zeros.size()));
        std::vector<uint8_t> out(size);
        compress(out.data(), &size, zeros.data(), uLong(zeros.size()));
        out.resize(size);
        return out;
    }();
    IBuffer buffer(int(packed.size()), BUFFER_KIND_FIXED, 1);
    buffer.WriteBytes(packed.data(), packed.size());
    for (auto _ : state) {
        int length = 0;
        uint8_t* out = buffer.Decompress(&length);
        benchmark::DoNotOptimize(out);
        MemoryManager::Free(out);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t(64) << 20));
}
BENCHMARK(BM_BufferDecompress64MiB)->Unit(benchmark::kMillisecond);
