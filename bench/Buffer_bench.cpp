// Writing and reading 1,000 f32 items through the typed road of a buffer, and
// inflating a large zlib stream.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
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
static const std::vector<uint8_t>& Packed64MiB() {
    static const std::vector<uint8_t> packed = [] {
        const std::vector<uint8_t> zeros(size_t(64) << 20, 0);
        uLongf size = compressBound(uLong(zeros.size()));
        std::vector<uint8_t> out(size);
        compress(out.data(), &size, zeros.data(), uLong(zeros.size()));
        out.resize(size);
        return out;
    }();
    return packed;
}

static void BM_BufferDecompress64MiB(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Packed64MiB();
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

// The same stream inflated by the buffer and by zlib's own uncompress (told the
// output size, into a block it need not grow), alternately in each iteration
// so that a busy machine slows both alike. Good: speed at least 0.8 of zlib's.
static void BM_BufferDecompressAgainstZlib(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Packed64MiB();
    const size_t size = size_t(64) << 20;
    IBuffer buffer(int(packed.size()), BUFFER_KIND_FIXED, 1);
    buffer.WriteBytes(packed.data(), packed.size());
    double runnerSeconds = 0, zlibSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int length = 0;
        uint8_t* out = buffer.Decompress(&length);
        benchmark::DoNotOptimize(out);
        MemoryManager::Free(out);
        runnerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        std::unique_ptr<uint8_t[]> reference(new uint8_t[size]);
        uLongf referenceLength = uLongf(size);
        if (uncompress(reference.get(), &referenceLength, packed.data(), uLong(packed.size())) != Z_OK || referenceLength != size)
            state.SkipWithError("zlib could not inflate the stream");
        benchmark::DoNotOptimize(reference.get());
        reference.reset();
        zlibSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["runner_ms"] = 1000 * runnerSeconds / n;
    state.counters["zlib_ms"] = 1000 * zlibSeconds / n;
    state.counters["speed_vs_zlib"] = runnerSeconds > 0 ? zlibSeconds / runnerSeconds : 0;
}
BENCHMARK(BM_BufferDecompressAgainstZlib)->Unit(benchmark::kMillisecond);
