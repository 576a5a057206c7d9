// The mixer's reference: the scene of BM_MixPass128Sources and
// BM_MixPass128MonoSources (bench/Mixer_bench.cpp) mixed by OpenAL Soft through
// its loopback device, so the two passes can be compared on one machine. Its
// own program: the runner's AL layer exports the same al* names.
//
// Matched to the runner's pass: 16-bit stereo output at 44100 Hz, 1,024 frames
// a pass, the same noise, 128 looping sources on the same grid at pitch 1.1,
// linear resampling, the inverse-clamped distance model (both defaults), and
// one source's gain changed before every pass. Output steps the runner does
// not have are turned off: HRTF, the output limiter and dithering. Stereo
// sources keep the library's default (not spatialised); the Spatialised
// variant pans them by position as the runner does.
//
// The Fair variants mix the same work in both programs: every voice audible
// (the plain scene sets one source in seven to gain 0, which the runner skips
// and this library still resamples) and a stereo source's channels sent
// straight to the outputs of the same side (direct channels), as the runner
// routes them, instead of each panned into both.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "../HeapCalls.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 1024;
constexpr int kSources = 128;

// The library reads its options once, at its first call: a file of our own
// named by ALSOFT_CONF comes last and overrides the system's.
std::string s_configPath;

void ConfigureLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string& path = s_configPath;
    s_configPath = "/tmp/openal-mix-bench-" + std::to_string(getpid()) + ".conf";
    if (FILE* f = fopen(path.c_str(), "w")) {
        fputs("[general]\nresampler = linear\nhrtf = false\noutput-limiter = false\ndither = false\n", f);
        fclose(f);
        setenv("ALSOFT_CONF", path.c_str(), 1);
    }
    if (!getenv("ALSOFT_LOGLEVEL")) setenv("ALSOFT_LOGLEVEL", "0", 1);
}

void MixPass128Sources(benchmark::State& state, ALenum sourceFormat, int sourceChannels, bool spatialise, bool fair = false) {
    ConfigureLibrary();
    auto loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!loopbackOpen || !render) {
        state.SkipWithError("this OpenAL has no loopback device (ALC_SOFT_loopback)");
        return;
    }
    ALCdevice* device = loopbackOpen(nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context) {
        state.SkipWithError("the loopback device refused 16-bit stereo at 44100 Hz");
        if (device) alcCloseDevice(device);
        return;
    }
    alcMakeContextCurrent(context);
    if (!s_configPath.empty()) unlink(s_configPath.c_str());  // read by now

    // The linear resampler by name, whatever its index in this version.
    ALint resampler = -1, resamplers = 0;
    auto resamplerName = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    if (resamplerName) {
        alGetIntegerv(AL_NUM_RESAMPLERS_SOFT, &resamplers);
        for (ALint i = 0; i < resamplers; ++i)
            if (const char* name = resamplerName(AL_RESAMPLER_NAME_SOFT, i); name && strcmp(name, "Linear") == 0) resampler = i;
    }
    if (resampler < 0) {
        state.SkipWithError("this OpenAL names no linear resampler");
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }

    std::vector<int16_t> samples(size_t(sourceChannels) * kRate);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 2654435761u) >> 16);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, sourceFormat, samples.data(), ALsizei(samples.size() * 2), kRate);
    ALuint sources[kSources];
    alGenSources(kSources, sources);
    for (int i = 0; i < kSources; ++i) {
        alSourcei(sources[i], AL_BUFFER, ALint(buffer));
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcef(sources[i], AL_PITCH, 1.1f);
        alSourcei(sources[i], AL_SOURCE_RESAMPLER_SOFT, resampler);
        if (spatialise) alSourcei(sources[i], AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
        if (fair && sourceChannels == 2) alSourcei(sources[i], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSource3f(sources[i], AL_POSITION, float(i % 16) - 8.0f, 0.0f, -float(i / 16));
        alSourcePlay(sources[i]);
    }
    if (alGetError() != AL_NO_ERROR) state.SkipWithError("setting up the sources failed");

    std::vector<int16_t> out(2 * kFrames);
    render(device, out.data(), kFrames);  // warm-up
    s_heapCalls = 0;
    s_countHeap = true;
    int i = 0;
    for (auto _ : state) {
        // Gains move every pass, so the ramps run too.
        alSourcef(sources[i % kSources], AL_GAIN, fair ? float(1 + i % 7) / 7.0f : float(i % 7) / 7.0f);
        ++i;
        render(device, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    s_countHeap = false;
    state.counters["allocations"] = double(s_heapCalls);

    alDeleteSources(kSources, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

void BM_MixPass128Sources(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_STEREO16, 2, false); }
void BM_MixPass128MonoSources(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_MONO16, 1, false); }
void BM_MixPass128SourcesSpatialised(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_STEREO16, 2, true); }
void BM_MixPass128SourcesFair(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_STEREO16, 2, false, true); }
void BM_MixPass128MonoSourcesFair(benchmark::State& state) { MixPass128Sources(state, AL_FORMAT_MONO16, 1, false, true); }

}  // namespace

BENCHMARK(BM_MixPass128Sources)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPass128MonoSources)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPass128SourcesSpatialised)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPass128SourcesFair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixPass128MonoSourcesFair)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
