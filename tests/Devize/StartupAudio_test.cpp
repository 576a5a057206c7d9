// The audio system's life across game starts: the chunk pass hands the sound
// chunks to the audio readers, preparing the game opens the device and the
// voices, the frame ticks audio, and the end of the run closes it again.
#include <gtest/gtest.h>

#include <cmath>

#include "Sound/Audio_Main.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALc.h"
#include "StartupFixture.h"

using namespace vntools;

namespace {

// Builds a mono 16-bit PCM WAV in little-endian order: the RIFF header, a 16-byte fmt chunk
// (format 1, one channel, the rate, rate * 2 bytes a second, block align 2), then a 440 Hz sine of
// amplitude 12000. For 44100 Hz and 1.0 s: 44100 frames, 88200 data bytes and a RIFF size of 36 +
// 88200 = 88236.
std::vector<uint8_t> Wav(int32_t rate, double seconds) {
    std::vector<uint8_t> v;
    auto put = [&v](uint32_t x, int n) {
        for (int i = 0; i < n; ++i) v.push_back(uint8_t(x >> (8 * i)));
    };
    const uint32_t frames = uint32_t(rate * seconds);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    put(36 + frames * 2, 4);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(uint32_t(rate), 4), put(uint32_t(rate * 2), 4), put(2, 2), put(16, 2);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) put(uint16_t(int16_t(12000 * sin(2 * M_PI * 440 * i / rate))), 2);
    return v;
}

class RunnerAudio : public RunnerStart {
protected:
    void SetUp() override {
        RunnerStart::SetUp();
        // Pump output at 44100 Hz stereo 16-bit lets the test render the mix itself through
        // ALC_PumpRender instead of using a real device.
        ALC_SetOutput(EALCOutput::Pump, 44100, AL_FORMAT_STEREO16);
    }
    void TearDown() override {
        RunnerStart::TearDown();
        // SDL output is restored after the base tear-down, so other tests get the normal device.
        ALC_SetOutput(EALCOutput::SDL);
    }
};

}  // namespace

TEST_F(RunnerAudio, PreparingTheGameOpensTheAudioSystemAndItsEndClosesIt) {
    ArchiveWriter w = SmallCompiledGame();
    OptionsDef options;
    options.flags = 4;  // the audio system of SOND, AGRP and AUDO
    w.AddOptions(options);
    w.AddSound({.name = "sndTone", .fileName = "tone.wav", .volume = 1.0f, .audioIndex = 0});
    w.AddAudio(Wav(44100, 1.0));
    g_embeddedArchive = w.Finish();
    // Two runs in one process: the second start must reopen the audio that the first run's end
    // closed.
    for (int run = 0; run < 2; ++run) {
        Start("-game \"games/game.ios\"");
        ASSERT_TRUE(Runner_GameRunning()) << run;
        ASSERT_NE(alcGetCurrentContext(), nullptr) << run;
        EXPECT_TRUE(Audio_IsNewSystem());
        EXPECT_EQ(g_AudioSources.size(), 128u);
        EXPECT_EQ(Audio_Find("sndTone"), 0);
        const int32_t voice = Audio_PlaySimpleSound(0, 0, 1);
        EXPECT_GT(voice, 400000) << run;
        Runner_Tick();
        // 4410 stereo frames, a tenth of a second at 44100 Hz, two samples each.
        std::vector<int16_t> heard(2 * 4410);
        ASSERT_TRUE(ALC_PumpRender(alcGetContextsDevice(alcGetCurrentContext()), heard.data(), 4410));
        int peak = 0;
        for (int16_t s : heard) peak = std::max(peak, std::abs(int(s)));
        // A peak above 4000 from a tone of amplitude 12000 shows the sound was mixed in rather
        // than left as silence.
        EXPECT_GT(peak, 4000) << run;
        RunToEnd();
        EXPECT_EQ(alcGetCurrentContext(), nullptr) << run;
        EXPECT_TRUE(g_AudioVoices.empty());
    }
}

TEST_F(RunnerAudio, NoAudioLeavesTheDeviceClosed) {
    ArchiveWriter w = SmallCompiledGame();
    g_embeddedArchive = w.Finish();
    // With -noaudio the game still runs, but no context is opened and playing a sound returns -1.
    Start("-game \"games/game.ios\" -noaudio");
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1), -1);
    RunToEnd();
}
