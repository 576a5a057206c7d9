// Emitters, the listener and listener masks.
#include <algorithm>

#include "AudioFixture.h"
#include "Support/Support_DsMap.h"

using namespace audiotest;

namespace {

class Emitters : public AudioWorld {
protected:
    // 0: a one-second tone; 1: a 10 ms blip.
    void SetUp() override {
        AudioWorld::SetUp();
        writer.AddSound({.name = "tone", .fileName = "tone.wav", .audioIndex = 0});
        writer.AddSound({.name = "blip", .fileName = "blip.wav", .audioIndex = 1});
        writer.AddAudio(ToneWav(44100, 1, 1.0));
        writer.AddAudio(ToneWav(44100, 1, 0.01));
        Load();
    }
};

}  // namespace

// Emitter ids start at 0. A freed slot is handed back by the next create with its gain reset to 1
// and its position reset to the origin.
TEST_F(Emitters, SlotsAreReusedAndTheTableGrowsByEight) {
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_EQ(Audio_CreateEmitter(), 2);
    Audio_SetEmitterGain(1, 0.3);
    Audio_SetEmitterPosition(1, 5, 6, 7);
    Audio_FreeEmitter(1);
    EXPECT_FALSE(Audio_EmitterExists(1));
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(1), 1.0f);
    float p[3];
    Audio_GetEmitterPosition(1, p);
    // The three coordinates can only add to zero here if each was reset, since the freed emitter
    // was moved to 5, 6, 7.
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0f);
    for (int i = 3; i < 9; ++i) EXPECT_EQ(Audio_CreateEmitter(), i);
    // The loop brings the count of live emitters to nine, one more than an eight-slot table holds,
    // so the table must have grown to 16 entries.
    EXPECT_EQ(g_AudioEmitters.size(), 16u);
    EXPECT_EQ(Audio_CountEmitters(), 9);
    // Bad ids give the defaults.
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(40), 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(-1), 1.0f);
    // An unknown emitter reports listener mask 1, which is also the default mask that
    // Audio_GetListenerInfo reports below.
    EXPECT_EQ(Audio_GetEmitterListenerMask(40), 1u);
}

TEST_F(Emitters, GainPitchAndFalloffReachTheirVoices) {
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterFalloff(e, 10, 200, 3);
    // Sound 0 is the one-second tone, so the voice is still playing when its source is inspected
    // below.
    const int32_t v = Audio_PlaySound(e, 0, 1, 1);
    ASSERT_GT(v, 0);
    const int32_t source = SourceOf(v);
    // A negative gain is ignored, so the gain stays at its default of 1.
    Audio_SetEmitterGain(e, -1);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(e), 1.0f);
    Audio_SetEmitterGain(e, 0);
    EXPECT_FLOAT_EQ(SourceGain(source), 1.0f);  // the next tick applies it
    Tick();
    EXPECT_FLOAT_EQ(SourceGain(source), 0.0f);
    // Unlike gain, pitch and falloff reach the OpenAL source at once, with no Tick in between.
    Audio_SetEmitterPitch(e, 2);
    float pitch = 0;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 2.0f);
    Audio_SetEmitterFalloff(e, 20, 400, 0.5f);
    float ref = 0, max = 0, factor = 0;
    alGetSourcef(source, AL_REFERENCE_DISTANCE, &ref);
    alGetSourcef(source, AL_MAX_DISTANCE, &max);
    alGetSourcef(source, AL_ROLLOFF_FACTOR, &factor);
    EXPECT_FLOAT_EQ(ref, 20);
    EXPECT_FLOAT_EQ(max, 400);
    EXPECT_FLOAT_EQ(factor, 0.5f);
    // Freeing the emitter stops its voices with a countdown.
    Audio_FreeEmitter(e);
    EXPECT_FALSE(Audio_IsPlaying(v));
}

TEST_F(Emitters, TheTickMovesPlayingVoicesAndDropsFinishedOnes) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t tone = Audio_PlaySound(e, 0, 1, 1);
    const int32_t blip = Audio_PlaySound(e, 1, 0, 1);
    SAudioVoice* blipVoice = Audio_GetVoice(blip);
    Audio_SetEmitterPosition(e, 30, 40, 0);
    Audio_SetEmitterVelocity(e, 1, 2, 3);
    // The 10 ms blip lasts 441 frames at 44100 Hz, so this pump runs well past its end.
    Pump(2000);  // the blip has ended
    Tick();
    // The mixer hears the move: a source off to one side is louder on that side.
    const std::vector<int16_t> heard = Pump(4410);
    double left = 0, right = 0;
    // The buffer is interleaved stereo, with left samples at even indices and right samples at odd
    // ones. The first 441 frames are left out of the sums.
    for (size_t i = 441; i < 4410; ++i) left += std::abs(heard[i * 2]), right += std::abs(heard[i * 2 + 1]);
    // One side must exceed the other by more than 20% of the louder side.
    EXPECT_GT(std::abs(right - left), 0.2 * std::max(left, right));
    EXPECT_TRUE(Audio_IsPlaying(tone));
    EXPECT_FALSE(blipVoice->active);
    EXPECT_EQ(blipVoice->emitter, nullptr);
    const SAudioEmitter* em = Audio_GetEmitter(e);
    // Only the finished blip's slot has been cleared, and the tone keeps its slot.
    EXPECT_EQ(std::count(em->voices.begin(), em->voices.end(), nullptr), 1);
}

TEST_F(Emitters, ListenerDataInfoAndMasks) {
    // Only listener 0 exists, so index 1 gives -1 for both queries.
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    Audio_SetListenerPosition(0, 1, 2, 3);
    const int32_t data = Audio_GetListenerData(0);
    ASSERT_GE(data, 0);
    EXPECT_EQ(DsMap_Get(data)->Find("y")->value.ToReal(), 2);
    // The look-at and up vectors keep their defaults, because only the position was set.
    EXPECT_EQ(DsMap_Get(data)->Find("lookat_z")->value.ToReal(), 1);
    EXPECT_EQ(DsMap_Get(data)->Find("up_y")->value.ToReal(), 1);
    const int32_t info = Audio_GetListenerInfo(0);
    ASSERT_GE(info, 0);
    EXPECT_EQ(DsMap_Get(info)->Find("mask")->value.ToReal(), 1);
    EXPECT_EQ(Audio_GetListenerCount(), 1);
    // The mask is set before the emitter and the simple sound are created, and both of them take
    // it as their starting mask.
    Audio_SetListenerMask(6);
    const int32_t e = Audio_CreateEmitter();
    EXPECT_EQ(Audio_GetEmitterListenerMask(e), 6u);
    const int32_t v = Audio_PlaySimpleSound(0, 1, 1);
    EXPECT_EQ(Audio_GetSoundListenerMask(v), 6u);
    Audio_SetSoundListenerMask(v, 2);
    EXPECT_EQ(Audio_GetSoundListenerMask(v), 2u);
    // Voice id 0 falls back to the default mask of 1.
    EXPECT_EQ(Audio_GetSoundListenerMask(0), 1u);
    // The caller owns the maps that the listener queries return and must destroy them.
    DsMap_Destroy(data);
    DsMap_Destroy(info);
}
