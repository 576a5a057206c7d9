// The audio system over a pump device: an archive made by the writer (sound
// entries, groups, sound data) is read by the audio readers, the device and
// the audio system start as the game preparation starts them, a fixed clock
// drives fades, and tests listen to what the pump mixes.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "Option/Option_Main.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Frame.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Sound_Main.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Sound/VOZadaDO/ALu.h"

namespace audiotest {

inline int64_t g_now = 1000000;
inline std::vector<std::string> g_log;

inline void Put16(std::vector<uint8_t>& v, uint16_t x) { v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)}); }
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A RIFF WAVE image of 16-bit samples.
inline std::vector<uint8_t> Wav16(int32_t rate, int32_t channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> v;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    Put32(v, 36 + bytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, uint16_t(channels));
    Put32(v, uint32_t(rate));
    Put32(v, uint32_t(rate * channels * 2));
    Put16(v, uint16_t(channels * 2));
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, bytes);
    for (int16_t s : samples) Put16(v, uint16_t(s));
    return v;
}

// A sine tone of the given length as a WAV image (every channel the same).
inline std::vector<uint8_t> ToneWav(int32_t rate, int32_t channels, double seconds, double frequency = 440,
                                    double amplitude = 16000) {
    const size_t frames = size_t(lround(rate * seconds));
    std::vector<int16_t> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = int16_t(lround(amplitude * sin(2 * M_PI * frequency * double(i) / rate)));
    return Wav16(rate, channels, samples);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

#ifdef VN_OGG_FIXTURES
inline std::vector<uint8_t> OggFixture(const char* name) {
    return ReadFile(std::string(VN_OGG_FIXTURES) + "/" + name + ".ogg");
}
#endif

// Mean period in frames of the left channel, from its rising zero crossings.
inline double Period(const std::vector<int16_t>& stereo, size_t from = 0) {
    std::vector<double> rises;
    for (size_t i = from + 1; i < stereo.size() / 2; ++i) {
        const int a = stereo[(i - 1) * 2], b = stereo[i * 2];
        if (a < 0 && b >= 0) rises.push_back(double(i - 1) + double(-a) / double(b - a));
    }
    if (rises.size() < 2) return 0;
    return (rises.back() - rises.front()) / double(rises.size() - 1);
}

inline double Rms(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames) {
    double sum = 0;
    for (size_t i = firstFrame; i < firstFrame + frames; ++i) sum += double(stereo[i * 2]) * stereo[i * 2];
    return sqrt(sum / double(frames));
}

class AudioWorld : public ::testing::Test {
protected:
    static int64_t Now() { return g_now; }
    static void Sleep(int64_t us) { g_now += us; }

    void SetUp() override {
        static const SRunClock clock = {Now, Sleep, Sleep};
        Run_SetClock(&clock);
        g_now = 1000000;
        g_log.clear();
        Platform_SetLogSink([](const char* text) { g_log.push_back(text); });
        ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
        g_Options.newAudio = true;
        Audio_StaticInit();
        bundle = std::filesystem::temp_directory_path() / ("vn_audio_" + std::to_string(getpid()));
        std::filesystem::create_directories(bundle);
        const std::string dir = bundle.string() + "/";
        LoadSave_SetDirectories(dir.c_str(), dir.c_str());
        LoadSave_SetWorkingDirectory(dir.c_str());
    }

    void TearDown() override {
        Audio_Off = false;
        Sound_QuitDevice();
        Sound_Quit();
        ALC_SetOutput(EALCOutput::SDL);
        Run_SetClock(nullptr);
        Platform_SetLogSink(nullptr);
        g_Options.newAudio = false;
        Audio_Off = false;
        ALu_PlayTime = 0;
        ALu_LastMixTime = 0;
        std::error_code ignored;
        std::filesystem::remove_all(bundle, ignored);
    }

    // Finishes the archive, hands its chunks to the readers the loader would
    // call, then starts the device and prepares the sounds.
    void Load(bool legacy = false) {
        bytes = writer.Finish();
        archive.data = bytes.data();
        archive.size = bytes.size();
        auto chunk = [&](const char* tag) {
            SChunk c;
            c.archive = &archive;
            c.offset = writer.ChunkDataOffset(tag);
            c.length = writer.ChunkLength(tag);
            return c;
        };
        bool hasGroups = true;
        try {
            writer.ChunkLength("AGRP");
        } catch (const std::out_of_range&) {
            hasGroups = false;
        }
        if (legacy) {
            g_Options.newAudio = false;
            ASSERT_TRUE(Sound_Init(chunk("SOND")));
            ASSERT_TRUE(Wave_Init(chunk("AUDO")));
        } else {
            if (hasGroups) {
                ASSERT_TRUE(AudioGroup_Load(chunk("AGRP")));
            }
            ASSERT_TRUE(Audio_Load(chunk("SOND")));
            ASSERT_TRUE(Audio_WAVs(chunk("AUDO")));
        }
        Sound_PrepareDevice();
        Sound_PrepareAll();
        Audio_Prepare();
        device = alcGetContextsDevice(alcGetCurrentContext());
    }

    // One frame's audio tick, the clock moved on by a frame first.
    void Tick(int64_t microseconds = 16667) {
        g_now += microseconds;
        SoundTick();
    }

    std::vector<int16_t> Pump(int32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(ALC_PumpRender(device, out.data(), frames));
        return out;
    }

    // Pumps in steps no longer than an Ogg buffer, letting the decode threads
    // refill between steps, so a stream never runs dry for want of time.
    std::vector<int16_t> PumpOgg(int32_t frames, int32_t step = 1024) {
        std::vector<int16_t> all;
        for (int32_t done = 0; done < frames; done += step) {
            WaitRefilled();
            const std::vector<int16_t> part = Pump(std::min(step, frames - done));
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // Waits until every playing source has two unplayed buffers queued (a
    // decode thread has refilled what was played), at most 200 ms: a stream
    // near its end has only one.
    void WaitRefilled() {
        for (int i = 0; i < 100; ++i) {
            bool pending = false;
            for (int32_t source : g_AudioSources) {
                int32_t processed = 0, queued = 0, state = 0;
                alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
                alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                pending = pending || (state == AL_PLAYING && queued > 0 && queued - processed < 2);
            }
            if (!pending) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Waits until the voice's Ogg source has its first buffers queued.
    void WaitQueued(int32_t voiceId) {
        for (int i = 0; i < 500; ++i) {
            SAudioVoice* v = Audio_GetVoice(voiceId);
            if (!v) return;
            int32_t queued = 0;
            alGetSourcei(Audio_VoiceSource(v), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool Logged(const std::string& text) const {
        for (const std::string& line : g_log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    int32_t SourceOf(int32_t voiceId) { return Audio_VoiceSource(Audio_GetVoice(voiceId)); }
    // The gain the mixer uses: taken up by the next pass.
    float SourceGain(int32_t source) {
        Pump(16);
        float g = -1;
        alGetSourcef(source, AL_GAIN, &g);
        return g;
    }
    int32_t SourceState(int32_t source) {
        int32_t s = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &s);
        return s;
    }

    void WriteBundleFile(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream f(bundle / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }

    vntools::ArchiveWriter writer;
    std::vector<uint8_t> bytes;
    SArchive archive;
    ALCdevice* device = nullptr;
    std::filesystem::path bundle;
};

}  // namespace audiotest
