// Ogg Vorbis sounds: whole decodes, sound information, streaming on the decode
// threads (heard through the pump), gapless loops, damaged data and suspension.
#include <random>

#include "AudioFixture.h"

using namespace audiotest;

namespace {

class Ogg : public AudioWorld {
protected:
    // 0: the stereo tone played compressed; 1: the same decoded on load;
    // 2: the 0.5 s loop (compressed); 3: damaged data; 4: the mono tone
    // streamed from its own file; 5: a streamed sound without a file.
    void SetUp() override {
        AudioWorld::SetUp();
        tone = OggFixture("tone440_stereo");
        loop = OggFixture("loop440_stereo");
        ASSERT_FALSE(tone.empty());
        ASSERT_FALSE(loop.empty());
        std::vector<uint8_t> damaged(tone.begin(), tone.begin() + 200);
        for (size_t i = 60; i < damaged.size(); ++i) damaged[i] ^= 0x5A;
        WriteBundleFile("mono.ogg", OggFixture("tone440_mono"));
        writer.AddSound({.name = "tone", .flags = 102, .fileName = "tone.ogg", .audioIndex = 0});
        writer.AddSound({.name = "whole", .flags = 103, .fileName = "whole.ogg", .audioIndex = 0});
        writer.AddSound({.name = "loop", .flags = 102, .fileName = "loop.ogg", .audioIndex = 1});
        writer.AddSound({.name = "bad", .flags = 102, .fileName = "bad.ogg", .audioIndex = 2});
        writer.AddSound({.name = "mono", .flags = 100, .fileName = "mono.ogg", .audioIndex = -1});
        writer.AddSound({.name = "nofile", .flags = 100, .fileName = "nofile.ogg", .audioIndex = -1});
        writer.AddAudio(tone);
        writer.AddAudio(loop);
        writer.AddAudio(damaged);
        Load();
    }

    // Ticks (and lets the threads run) until the voice is released or the time is up.
    bool TickUntilReleased(int32_t voiceId, int rounds = 300) {
        for (int i = 0; i < rounds; ++i) {
            if (!Audio_GetVoice(voiceId)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Tick();
        }
        return !Audio_GetVoice(voiceId);
    }

    std::vector<uint8_t> tone, loop;
};

}  // namespace

TEST_F(Ogg, DecodeOnLoadMakesAWholeBufferThatOwnsItsSamples) {
    const SAudioAsset& whole = *g_AudioAssets[1];
    ASSERT_GT(whole.alBuffer, 0);
    EXPECT_TRUE(Logged("Decoding ogg whole.ogg ..."));
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 1.0f);
    EXPECT_EQ(Audio_GetType(1), 0);
    const int32_t v = Audio_PlaySimpleSound(1, 0, 1);
    ASSERT_GT(v, 0);
    const std::vector<int16_t> heard = Pump(8820);
    EXPECT_NEAR(Period(heard, 200), 44100.0 / 440.0, 0.1);
}

TEST_F(Ogg, SoundInformationOfMemoryAndFileSounds) {
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(0), 1.0f);
    EXPECT_EQ(g_AudioAssets[0]->sampleRate, 44100);
    EXPECT_EQ(g_AudioAssets[0]->channels, 2);
    EXPECT_EQ(g_AudioAssets[0]->totalFrames, 44100);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(4), 1.0f);
    EXPECT_EQ(g_AudioAssets[4]->sampleRate, 22050);
    EXPECT_EQ(g_AudioAssets[4]->channels, 1);
    EXPECT_EQ(Audio_GetType(4), 1);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(5), -1.0f);
    EXPECT_TRUE(Logged("can't find file for nofile.ogg at"));
}

TEST_F(Ogg, VoicesBelongToThreadsByTheirSourceIndex) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Audio_PlaySimpleSound(0, 1, 1));
    ASSERT_TRUE(g_OggAudio);
    EXPECT_EQ(g_OggAudio->ThreadCount(), 4);
    EXPECT_EQ(g_OggAudio->ChannelCount(), 128);
    for (int32_t t = 0; t < 4; ++t) {
        EXPECT_TRUE(g_OggAudio->ThreadStarted(t));
        EXPECT_EQ(g_OggAudio->ChannelVoice(t, 0), t);
        EXPECT_EQ(g_OggAudio->ChannelVoice(t, 31), t + 124);
    }
    EXPECT_EQ(g_OggAudio->ChannelVoice(1, 2), 9);
    EXPECT_EQ(Audio_GetVoice(ids[5])->sourceIndex, 5);
}

TEST_F(Ogg, ACompressedSoundStreamsToTheEndAndReleasesItsVoice) {
    const int32_t v = Audio_PlaySimpleSound(0, 0, 1);
    ASSERT_GT(v, 0);
    EXPECT_TRUE(Audio_IsPlaying(v));
    WaitQueued(v);
    const std::vector<int16_t> heard = PumpOgg(44100 + 4410);
    EXPECT_NEAR(Period(std::vector<int16_t>(heard.begin(), heard.begin() + 2 * 40000), 200), 44100.0 / 440.0, 0.1);
    // The last buffers play out: sound until the end, then silence.
    EXPECT_GT(Rms(heard, 40000, 3000), 4000);
    EXPECT_LT(Rms(heard, 44600, 3000), 50);
    EXPECT_TRUE(TickUntilReleased(v));
    EXPECT_FALSE(Audio_IsPlaying(0));
}

TEST_F(Ogg, ALoopingSoundWrapsWithoutAGap) {
    const int32_t v = Audio_PlaySimpleSound(2, 1, 1);
    WaitQueued(v);
    const std::vector<int16_t> heard = PumpOgg(3 * 22050);
    // A gap or a jump at a wrap shows as a step far above a 440 Hz sine's.
    int maxStep = 0;
    for (size_t i = 1; i < heard.size() / 2; ++i) maxStep = std::max(maxStep, std::abs(heard[i * 2] - heard[(i - 1) * 2]));
    EXPECT_LT(maxStep, 1200);
    EXPECT_GT(Rms(heard, 22050 - 1000, 2000), 6000);  // across the first wrap
    EXPECT_GT(Rms(heard, 44100 - 1000, 2000), 6000);
    EXPECT_TRUE(Audio_IsPlaying(v));
    EXPECT_GE(Audio_GetTrackPos(v), 0.0f);
    EXPECT_LT(Audio_GetTrackPos(v), 0.5f);
    Audio_StopSound(v);
    EXPECT_TRUE(TickUntilReleased(v));
}

TEST_F(Ogg, ARefusedStreamReleasesItsVoice) {
    const int32_t v = Audio_PlaySimpleSound(3, 0, 1);
    ASSERT_GT(v, 0);
    EXPECT_TRUE(TickUntilReleased(v));
    EXPECT_TRUE(Logged("ov_open_callbacks error"));
    EXPECT_TRUE(Logged("(3): ") || Logged("(0): "));
    // A streamed sound without a file gets no voice id.
    EXPECT_EQ(Audio_PlaySimpleSound(5, 0, 1), -1);
}

TEST_F(Ogg, AStreamedFileSoundPlaysAndAPausedOneWaits) {
    const int32_t v = Audio_PlaySimpleSound(4, 0, 1);
    ASSERT_GT(v, 0);
    WaitQueued(v);
    const std::vector<int16_t> heard = PumpOgg(4410);
    // 22050 Hz mono heard at 44100 Hz: the same 440 Hz.
    EXPECT_NEAR(Period(heard, 200), 44100.0 / 440.0, 0.2);
    Audio_PauseSound(v);
    EXPECT_TRUE(Audio_IsPaused(v));
    EXPECT_LT(Rms(Pump(4410), 100, 4000), 50);
    Audio_ResumeSound(v);
    EXPECT_GT(Rms(PumpOgg(4410), 100, 4000), 4000);
}

TEST_F(Ogg, SuspendingWaitsForEveryStartedThread) {
    Audio_PlaySimpleSound(0, 1, 1);
    Audio_PlaySimpleSound(0, 1, 1);
    Audio_Suspend();
    EXPECT_TRUE(Logged("Ogg thread 0 suspended"));
    EXPECT_TRUE(Logged("Ogg thread 1 suspended"));
    EXPECT_FALSE(Logged("Ogg thread 2 suspended"));
    EXPECT_TRUE(g_OggSuspended);
    Audio_Resume();
    EXPECT_FALSE(g_OggSuspended);
}

TEST_F(Ogg, DamagedDataNeverReadsPastItsEnd) {
    // Truncations and seeded byte changes of a real stream, each in a block of
    // exactly its size, so a read past the end is caught by the sanitizer build.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> data(tone.begin(), tone.end());
        if (round % 2)
            data.resize(random() % data.size());
        else
            for (int n = 0; n < 8; ++n) data[random() % data.size()] = uint8_t(random());
        auto block = std::make_unique<uint8_t[]>(data.size() + 1);
        memcpy(block.get(), data.data(), data.size());
        SAudioAsset sound;
        sound.fileName = "fuzz.ogg";
        sound.compressed = true;
        sound.compressedData = block.get();
        sound.compressedSize = int32_t(data.size());
        const int32_t buffer = DecompressOgg(&sound);
        if (buffer > 0) alDeleteBuffers(1, &buffer);
        Ogg_ReadSoundInfo(&sound);
    }
    SUCCEED();
}

TEST_F(Ogg, StartPositionsAndSeeksMoveTheStream) {
    // A start position half-way: the stream seeks before its first refill,
    // so only half a second is left to hear.
    Audio_SetTrackPosition(0, 0.5);
    const int32_t v = Audio_PlaySimpleSound(0, 0, 1);
    WaitQueued(v);
    EXPECT_NEAR(Audio_GetTrackPos(v), 0.5f, 0.01f);
    const std::vector<int16_t> heard = PumpOgg(44100);
    EXPECT_GT(Rms(heard, 19000, 2000), 4000);
    EXPECT_LT(Rms(heard, 24000, 2000), 50);
    EXPECT_TRUE(TickUntilReleased(v));
    // A seek of a playing voice.
    Audio_SetTrackPosition(0, 0);
    const int32_t w = Audio_PlaySimpleSound(0, 0, 1);
    WaitQueued(w);
    PumpOgg(4410);
    Audio_SetTrackPosition(w, 0.9);
    // Until the thread takes the seek, the old counters plus the new offset
    // pass the end and the position reads as the length.
    for (int i = 0; i < 200 && Audio_GetTrackPos(w) > 0.95f; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // and until it plays again from there.
    for (int i = 0; i < 200; ++i) {
        int32_t queued = 0;
        alGetSourcei(SourceOf(w), AL_BUFFERS_QUEUED, &queued);
        if (queued > 0 && SourceState(SourceOf(w)) == AL_PLAYING) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NEAR(Audio_GetTrackPos(w), 0.9f, 0.02f);
    const std::vector<int16_t> rest = PumpOgg(8820);
    EXPECT_GT(Rms(rest, 500, 2000), 4000);
    EXPECT_LT(Rms(rest, 5500, 2000), 50);
}
