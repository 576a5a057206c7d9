// The mixer's pass: 128 playing 16-bit stereo (or mono) sources at pitch 1.1,
// 1024 frames into a 16-bit stereo device should take 2 ms or less, and allocate
// nothing once its scratch has grown; against OpenAL Soft mixing the same scene
// (bench/openal, run beside this one by bench/compare), at most 0.8 times its
// time for mono and for stereo sources, in the plain scene and in the fair one
// (every voice audible, stereo channels straight to their sides in both
// programs; see bench/openal). Loading a WAV image walks its chunks and
// points into it: 20 µs or less for 10 MB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"

namespace {

int64_t AllocatorFootprint() {
    int64_t blocks = MemoryManager::LiveBlocks();
    for (int p = 0; p < MemoryManager::kPoolCount; ++p) blocks += MemoryManager::GetPoolInfo(p).usedBlocks;
    return blocks;
}

}  // namespace

// One second of noise in 16-bit samples of the given channel count, played by
// 128 looping sources spread over a grid in front of the listener. fair: no
// gain of 0 (a silent voice is skipped here and still resampled by the
// reference); a stereo source's channels already go straight to their sides.
static void MixPass128Sources(benchmark::State& state, int32_t sourceFormat, int32_t sourceChannels, bool fair = false) {
    ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    ALUT_Init(nullptr, nullptr);
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    std::vector<int16_t> samples(size_t(sourceChannels) * 44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 2654435761u) >> 16);
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, sourceFormat, samples.data(), int32_t(samples.size() * 2), 44100);
    int32_t sources[128];
    alGenSources(128, sources);
    for (int i = 0; i < 128; ++i) {
        alSourcei(sources[i], AL_BUFFER, buffer);
        alSourcei(sources[i], AL_LOOPING, 1);
        alSourcef(sources[i], AL_PITCH, 1.1f);
        alSource3f(sources[i], AL_POSITION, float(i % 16) - 8.0f, 0.0f, -float(i / 16));
        alSourcePlay(sources[i]);
    }
    std::vector<int16_t> out(2 * 1024);
    ALC_PumpRender(device, out.data(), 1024);  // warm-up: the scratch grows here
    const int64_t before = AllocatorFootprint();
    int i = 0;
    for (auto _ : state) {
        // Gains move every pass, so the ramps run too.
        alSourcef(sources[i % 128], AL_GAIN, fair ? float(1 + i % 7) / 7.0f : float(i % 7) / 7.0f);
        ++i;
        ALC_PumpRender(device, out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Blocks still held that were not before: a pass that allocates and keeps,
    // or grows its scratch again, shows here.
    const int64_t grown = AllocatorFootprint() - before;
    state.counters["allocations"] = double(grown);
    if (grown != 0) state.SkipWithError("the mix pass allocated after warm-up");
    ALUT_Exit();
}

static void BM_MixPass128Sources(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_STEREO16, 2); }
BENCHMARK(BM_MixPass128Sources)->Unit(benchmark::kMicrosecond);

// The same scene with mono sources: one channel to read, panned into both.
static void BM_MixPass128MonoSources(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_MONO16, 1); }
BENCHMARK(BM_MixPass128MonoSources)->Unit(benchmark::kMicrosecond);

static void BM_MixPass128SourcesFair(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_STEREO16, 2, true); }
BENCHMARK(BM_MixPass128SourcesFair)->Unit(benchmark::kMicrosecond);
static void BM_MixPass128MonoSourcesFair(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_MONO16, 1, true); }
BENCHMARK(BM_MixPass128MonoSourcesFair)->Unit(benchmark::kMicrosecond);

static void BM_LoadWAVMemory10MB(benchmark::State& state) {
    ALC_SetOutput(EALCOutput::Pump);
    ALUT_Init(nullptr, nullptr);
    const uint32_t dataBytes = 10u << 20;
    std::string image = "RIFF";
    auto put32 = [&image](uint32_t v) {
        for (int b = 0; b < 4; ++b) image += char((v >> (8 * b)) & 0xFF);
    };
    put32(4 + 24 + 8 + dataBytes);
    image += "WAVEfmt ";
    put32(16);
    const char fmt[16] = {1, 0, 2, 0, 0x44, (char)0xAC, 0, 0, 0x10, (char)0xB1, 2, 0, 4, 0, 16, 0};
    image.append(fmt, 16);
    image += "data";
    put32(dataBytes);
    image.resize(image.size() + dataBytes, '\0');
    for (auto _ : state) {
        int32_t buffer = ALUT_LoadWAVMemory(image.data(), image.size());
        benchmark::DoNotOptimize(buffer);
        state.PauseTiming();
        alDeleteBuffers(1, &buffer);
        state.ResumeTiming();
    }
    ALUT_Exit();
}
BENCHMARK(BM_LoadWAVMemory10MB)->Unit(benchmark::kMicrosecond);
