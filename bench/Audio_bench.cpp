// The audio tick over 128 playing voices, half of them on 16 moving emitters,
// every voice and sound fading: 50 µs or less. Decoding a 44.1 kHz stereo Ogg
// Vorbis sound whole on one thread: 50 times real time or faster (the
// "realtime" counter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Sound.h"
#include "Option/Option_Main.h"
#include "Platform/DebugConsole.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"

static void BM_AudioTick128Voices(benchmark::State& state) {
    Platform_SetLogSink([](const char*) {});
    ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    ALUT_Init(nullptr, nullptr);
    g_Options.newAudio = true;
    Audio_StaticInit();
    Audio_Init(nullptr);
    std::vector<int16_t> samples(2 * 44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * sin(double(i) * 0.03));
    for (int s = 0; s < 2; ++s) {
        auto sound = std::make_unique<SAudioAsset>();
        alGenBuffers(1, &sound->alBuffer);
        alBufferData(sound->alBuffer, AL_FORMAT_STEREO16, samples.data(), int32_t(samples.size() * 2), 44100);
        g_AudioAssets.push_back(std::move(sound));
        g_AudioNames.push_back("s");
        g_AudioNamed.push_back(true);
    }
    std::vector<int32_t> emitters;
    for (int e = 0; e < 16; ++e) emitters.push_back(Audio_CreateEmitter());
    for (int v = 0; v < 128; ++v) {
        const int32_t id = v % 2 ? Audio_PlaySimpleSound(v % 2, 1, 1) : Audio_PlaySound(emitters[size_t(v / 2 % 16)], 0, 1, 1);
        Audio_SetSoundGain(id, 0.5, 1000000);
    }
    Audio_SetSoundGain(0, 0.5, 1000000);
    Audio_SetSoundGain(1, 0.5, 1000000);
    float x = 0;
    for (auto _ : state) {
        x += 1;
        for (int32_t e : emitters) Audio_SetEmitterPosition(e, x, 0, 0);
        Audio_Tick();
    }
    Audio_Shutdown();
    ALUT_Exit();
    g_Options.newAudio = false;
    Platform_SetLogSink(nullptr);
}
BENCHMARK(BM_AudioTick128Voices)->Unit(benchmark::kMicrosecond);

#ifdef VN_OGG_FIXTURES
static void BM_OggDecodeWhole(benchmark::State& state) {
    Platform_SetLogSink([](const char*) {});
    ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    ALUT_Init(nullptr, nullptr);
    std::ifstream f(std::string(VN_OGG_FIXTURES) + "/tone440_stereo.ogg", std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    SAudioAsset sound;
    sound.compressed = true;
    sound.compressedData = data.data();
    sound.compressedSize = int32_t(data.size());
    Ogg_ReadSoundInfo(&sound);
    for (auto _ : state) {
        int32_t buffer = DecompressOgg(&sound);
        if (buffer == 0) state.SkipWithError("the fixture did not decode");
        alBufferOwnData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    // Seconds of sound decoded per second.
    state.counters["realtime"] = benchmark::Counter(sound.length, benchmark::Counter::kIsIterationInvariantRate);
    ALUT_Exit();
    Platform_SetLogSink(nullptr);
}
BENCHMARK(BM_OggDecodeWhole)->Unit(benchmark::kMillisecond);
#endif

// audio_play_sound then audio_stop_sound through the built-in table, as
// compiled code calls them: 2 µs or less per pair.
static void BM_AudioPlayStopBuiltins(benchmark::State& state) {
    Platform_SetLogSink([](const char*) {});
    ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    ALUT_Init(nullptr, nullptr);
    g_Options.newAudio = true;
    Audio_StaticInit();
    Audio_Init(nullptr);
    Sound_RegisterFunctions();
    std::vector<int16_t> samples(2 * 4410, 1000);
    auto sound = std::make_unique<SAudioAsset>();
    alGenBuffers(1, &sound->alBuffer);
    alBufferData(sound->alBuffer, AL_FORMAT_STEREO16, samples.data(), int32_t(samples.size() * 2), 44100);
    g_AudioAssets.push_back(std::move(sound));
    g_AudioNames.push_back("s");
    g_AudioNamed.push_back(true);
    int play = -1, stop = -1;
    Function_Find("audio_play_sound", &play);
    Function_Find("audio_stop_sound", &stop);
    SValue soundId = SValue::Real(0), priority = SValue::Real(1), loop = SValue::Real(0);
    SValue* playArgs[3] = {&soundId, &priority, &loop};
    SValue voice, ignored;
    SValue* stopArgs[1] = {&voice};
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, voice, 3, play, playArgs);
        if (voice.real <= 0) state.SkipWithError("the sound did not play");
        VM_CallBuiltin(nullptr, nullptr, ignored, 1, stop, stopArgs);
        // The stop is a countdown: the tick finishes it, as a frame would.
        Audio_Tick();
    }
    Audio_Shutdown();
    Function_Free();
    ALUT_Exit();
    g_Options.newAudio = false;
    Platform_SetLogSink(nullptr);
}
BENCHMARK(BM_AudioPlayStopBuiltins)->Unit(benchmark::kMicrosecond);

#ifdef VN_OGG_FIXTURES
// A sync group of four Ogg sounds decoding and mixing one 16 KB block: 1 ms or less.
static void BM_OggSyncGroupMixBlock(benchmark::State& state) {
    Platform_SetLogSink([](const char*) {});
    std::ifstream f(std::string(VN_OGG_FIXTURES) + "/tone440_stereo.ogg", std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<SAudioAsset> sounds(4);
    std::vector<SAudioAsset*> pointers;
    for (SAudioAsset& s : sounds) {
        s.compressed = true;
        s.compressedData = data.data();
        s.compressedSize = int32_t(data.size());
        s.gain = 0.5f;
        pointers.push_back(&s);
    }
    // Each run opens the four streams once and mixes 64 blocks; the time is per block.
    constexpr int32_t kBlocks = 64;
    for (auto _ : state)
        if (OggSync_MixBlocks(pointers.data(), 4, kBlocks) != kBlocks) state.SkipWithError("the fixture did not open");
    state.SetItemsProcessed(state.iterations() * kBlocks);
    state.counters["per_block"] =
        benchmark::Counter(double(kBlocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Platform_SetLogSink(nullptr);
}
BENCHMARK(BM_OggSyncGroupMixBlock)->Unit(benchmark::kMillisecond);
#endif

#ifdef VN_MP3_FIXTURES
#include "Sound/Sound_MusicPlayer.h"
#include "Variable/Variable_Global.h"

// The legacy layer's MP3 music streamed a quarter second at a time: the
// player's refill (decoding one buffer) and the mix of it through the pump.
// The "realtime" counter is seconds of music per second; the refill runs on
// the main thread in the frame tick, so it must stay far above 1.
static void BM_MusicStream(benchmark::State& state) {
    Platform_SetLogSink([](const char*) {});
    ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    ALUT_Init(nullptr, nullptr);
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    Variable_FreeWorkingDirectory();
    Variable_InitWorkingDirectory(VN_MP3_FIXTURES "/game.ios");
    MusicPlayer_Play("tone440_stereo.mp3", true);
    if (!MusicPlayer_IsPlaying()) state.SkipWithError("the fixture did not open");
    std::vector<int16_t> out(11025 * 2);
    for (auto _ : state) {
        ALC_PumpRender(device, out.data(), 11025);
        MusicPlayer_Update();
    }
    state.counters["realtime"] = benchmark::Counter(0.25, benchmark::Counter::kIsIterationInvariantRate);
    MusicPlayer_Release();
    ALUT_Exit();
    Variable_FreeWorkingDirectory();
    Platform_SetLogSink(nullptr);
}
BENCHMARK(BM_MusicStream)->Unit(benchmark::kMicrosecond);
#endif
