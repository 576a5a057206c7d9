// The audio tick: fades on the clock, the gain product, pitch, falloff, the
// master gain, sound length and track position; and what the pump hears.
#include "AudioFixture.h"

using namespace audiotest;

namespace {

class AudioTick : public AudioWorld {
protected:
    // 0: a one-second 440 Hz stereo tone at 44100 Hz; 1: 88200 bytes of 16-bit
    // stereo at 22050 Hz (one second).
    void SetUp() override {
        AudioWorld::SetUp();
        writer.AddSound({.name = "tone", .fileName = "tone.wav", .audioIndex = 0});
        writer.AddSound({.name = "second", .fileName = "second.wav", .volume = 0.5f, .audioIndex = 1});
        writer.AddAudio(ToneWav(44100, 2, 1.0));
        writer.AddAudio(ToneWav(22050, 2, 1.0));
        Load();
    }
};

}  // namespace

TEST_F(AudioTick, FadesAreLinearOnTheClock) {
    struct Step {
        int64_t after;  // microseconds since the fade began
        float gain;
    } steps[] = {{250000, 0.875f}, {500000, 0.75f}, {1000000, 0.5f}, {1000001, 0.5f}};
    Audio_SetSoundGain(0, 0.5, 1000);
    const int64_t start = g_now;
    for (const Step& s : steps) {
        g_now = start + s.after - 1;
        Tick(1);
        EXPECT_NEAR(Audio_GetSoundGain(0), s.gain, 1e-5) << s.after;
    }
    EXPECT_EQ(g_AudioAssets[0]->fadeEndTime, 0);
    // A fade far longer than 35 minutes is not wrapped to the past.
    Audio_SetSoundGain(0, 1.0, 3000000);
    g_now += 1500000000LL;
    Tick(0);
    EXPECT_NEAR(Audio_GetSoundGain(0), 0.75f, 1e-4);
}

TEST_F(AudioTick, TheSourceGainIsTheProductOfVoiceRecordAndEmitter) {
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterGain(e, 0.5);
    const int32_t v = Audio_PlaySound(e, 1, 1, 1);
    ASSERT_GT(v, 0);
    EXPECT_FLOAT_EQ(SourceGain(SourceOf(v)), 0.25f);  // emitter x record at the start
    Audio_SetSoundGain(v, 0.5, 0);
    EXPECT_FLOAT_EQ(SourceGain(SourceOf(v)), 0.125f);
    Audio_SetEmitterGain(e, 1);
    Tick();
    EXPECT_FLOAT_EQ(SourceGain(SourceOf(v)), 0.25f);
    Audio_SetSoundGain(v, -3, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(v), 0.0f);
    Audio_SetMasterGain(0, -1);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(1), 0.0f);
}

TEST_F(AudioTick, PitchIsClampedAndReachesTheSource) {
    struct Case {
        double asked;
        float stored;
    } cases[] = {{1000, 256.0f}, {0, 0.0039f}, {-5, 0.0039f}, {NAN, 0.0039f}, {2, 2.0f}};
    for (const Case& c : cases) {
        Audio_SetSoundPitch(0, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetSoundPitch(0), c.stored) << c.asked;
    }
    const int32_t v = Audio_PlaySimpleSound(0, 1, 1);
    Audio_SetSoundPitch(v, 1.5);
    float pitch = 0;
    alGetSourcef(SourceOf(v), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(v), 1.5f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(12345), 1.0f);
}

TEST_F(AudioTick, FalloffModelsReachPositionalSources) {
    Audio_SetFalloffModel(3);
    const int32_t v = Audio_PlaySoundAt(0, 0, 10, 20, 0, 50, 500, 2, 1);
    int32_t model = 0;
    alGetSourcei(SourceOf(v), AL_SOURCE_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, AL_LINEAR_DISTANCE);
    float ref = 0, max = 0;
    alGetSourcef(SourceOf(v), AL_REFERENCE_DISTANCE, &ref);
    alGetSourcef(SourceOf(v), AL_MAX_DISTANCE, &max);
    EXPECT_FLOAT_EQ(ref, 50);
    EXPECT_FLOAT_EQ(max, 500);
    Audio_SetFalloffModel(9);
    EXPECT_TRUE(Logged("Attempting to set audio falloff to unknown model"));
    const int32_t w = Audio_PlaySoundAt(0, 0, 0, 0, 0, 50, 500, 2, 1);
    EXPECT_TRUE(Logged("Audio falloff is an unknown model"));
    alGetSourcei(SourceOf(w), AL_SOURCE_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, -1);
}

TEST_F(AudioTick, LengthsAreCachedAndTrackPositionsMoveTheNextPlay) {
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 1.0f);
    EXPECT_FLOAT_EQ(g_AudioAssets[1]->length, 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(99), -1.0f);
    Audio_SetTrackPosition(1, 2);  // past the end: nothing
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(1), 0.0f);
    Audio_SetTrackPosition(1, -4);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(1), 0.0f);
    Audio_SetTrackPosition(1, 0.5);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(1), 0.5f);
    const int32_t v = Audio_PlaySimpleSound(1, 0, 1);
    EXPECT_NEAR(Audio_GetTrackPos(v), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(v), 1.0f);
    Audio_SetTrackPosition(250000, 1);
    EXPECT_TRUE(Logged("audio_sound_set_track_position not supported on sound queues"));
}

TEST_F(AudioTick, ThePumpHearsTheToneAndTheFade) {
    const int32_t v = Audio_PlaySimpleSound(0, 1, 1);
    ASSERT_GT(v, 0);
    const std::vector<int16_t> before = Pump(4410);
    EXPECT_NEAR(Period(before, 100), 44100.0 / 440.0, 0.05);
    const double loud = Rms(before, 441, 3969);
    EXPECT_GT(loud, 5000);
    // Half the gain over 100 ms: after it the level is half.
    Audio_SetSoundGain(v, 0.5, 100);
    Tick(50000);
    Tick(60000);
    Pump(64);  // a pass ramps to a new gain over its own length
    const std::vector<int16_t> after = Pump(4410);
    EXPECT_NEAR(Rms(after, 441, 3969) / loud, 0.5, 0.03);
    // A stop is silent at once and the sound stops on time for the queries.
    Audio_StopSound(v);
    Pump(64);
    const std::vector<int16_t> stopped = Pump(4410);
    EXPECT_LT(Rms(stopped, 441, 3969), 50);
    Tick();
    Tick();
    EXPECT_FALSE(Audio_IsPlaying(0));
}
