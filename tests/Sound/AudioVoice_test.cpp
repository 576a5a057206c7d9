// Sound ids, voices and the play paths of the audio system.
#include "AudioFixture.h"

using namespace audiotest;

namespace {

// Fixture whose SetUp writes four sound records and three audio payloads and then loads them, so
// every test starts from ids 0–3. An audioIndex picks a payload by the order of the AddAudio
// calls.
class Voices : public AudioWorld {
protected:
    // Sound 0: a one-second looping-friendly tone; 1: an empty slot; 2: a short
    // blip; 3: an entry whose data is not a WAV image (plays nothing).
    void SetUp() override {
        AudioWorld::SetUp();
        // Volume 0.8 is the record gain that a new source starts at and that Audio_GetSoundGain
        // reports. audioIndex 0 is the first payload added below.
        writer.AddSound({.name = "tone", .fileName = "tone.wav", .volume = 0.8f, .audioIndex = 0});
        // Fills record slot 1 so blip and broken stay at ids 2 and 3; id 1 then reports no sound
        // and type -1.
        writer.AddEmptySlot("SOND");
        writer.AddSound({.name = "blip", .fileName = "blip.wav", .audioIndex = 1});
        writer.AddSound({.name = "broken", .fileName = "broken.wav", .audioIndex = 2});
        // The third argument matches the sound lengths: 1.0 for the one-second tone, 0.01 for the
        // 10 ms blip.
        writer.AddAudio(ToneWav(44100, 2, 1.0));
        writer.AddAudio(ToneWav(44100, 2, 0.01));
        writer.AddAudio({'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
        Load();
    }
};

}  // namespace

// Sound ids, the 200000–399999 range and voice ids share one space checked by Audio_Exists. Id 4
// is past the four records, and 400001 does not exist until a play hands it out. Each play then
// returns the next voice id: 400001, then 400002.
TEST_F(Voices, OneIdSpaceAndFreshVoiceIds) {
    struct Case {
        int32_t id;
        bool exists;
    } cases[] = {{0, true}, {1, false}, {2, true}, {4, false}, {-1, false}, {100000, false},
                 {200000, true}, {250000, true}, {399999, true}, {400001, false}};
    for (const Case& c : cases) EXPECT_EQ(Audio_Exists(c.id), c.exists) << c.id;
    const int32_t a = Audio_PlaySimpleSound(0, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(0, 1, 1);
    EXPECT_EQ(a, 400001);
    EXPECT_EQ(b, 400002);
    EXPECT_TRUE(Audio_Exists(a));
    // Audio_GetType gives 0 for a sound record and -1 for both an empty slot and a voice id.
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Audio_GetType(1), -1);
    EXPECT_EQ(Audio_GetType(a), -1);
    // The source starts at the record's gain.
    EXPECT_FLOAT_EQ(SourceGain(SourceOf(a)), 0.8f);
    EXPECT_EQ(SourceState(SourceOf(a)), AL_PLAYING);
    // Voice i owns source i.
    EXPECT_EQ(Audio_GetVoice(a)->sourceIndex, 0);
    EXPECT_EQ(Audio_GetVoice(b)->sourceIndex, 1);
}

// Id 1 is the empty slot, so the play logs and returns 0. Id 3 has a record but no WAV data, so it
// returns -1 instead of a voice id.
TEST_F(Voices, ANoSoundPlayReportsAndAFailedStartFreesItsVoice) {
    EXPECT_EQ(Audio_PlaySimpleSound(1, 0, 1), 0);
    EXPECT_TRUE(Logged("Error: no sound exists for soundid 1"));
    EXPECT_EQ(Audio_PlaySoundAt(77, 0, 0, 0, 0, 100, 1000, 1, 1), 0);
    // No AL buffer could be made: no voice id that never sounds.
    EXPECT_EQ(Audio_PlaySimpleSound(3, 0, 1), -1);
    // The failed play still created one voice entry; it stays in the list, marked inactive, for
    // reuse.
    ASSERT_EQ(g_AudioVoices.size(), 1u);
    EXPECT_FALSE(g_AudioVoices[0]->active);
    // The freed voice is taken by the next play.
    const int32_t v = Audio_PlaySimpleSound(0, 0, 1);
    EXPECT_GT(v, 400000);
    EXPECT_EQ(g_AudioVoices.size(), 1u);
}

// 128 voices at priority 1 use every source, so a 129th play at the same priority finds none to
// take. Priority 2 takes the first voice of the lowest priority, the one on source 0. A stopped
// voice, held at -1e9 while it fades, is taken next even by priority 0.5.
TEST_F(Voices, PrioritiesDecideStealing) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 128; ++i) ids.push_back(Audio_PlaySimpleSound(0, 1, 1));
    EXPECT_EQ(g_AudioVoices.size(), 128u);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1, 1), -1);  // nobody below priority 1
    const int32_t stealer = Audio_PlaySimpleSound(0, 1, 2);
    ASSERT_GT(stealer, 0);
    EXPECT_EQ(Audio_GetVoice(stealer)->sourceIndex, 0);  // the first of the lowest
    EXPECT_FALSE(Audio_IsPlaying(ids[0]));
    // A voice fading out (priority -1e9) goes before any other.
    Audio_StopSound(ids[50]);
    const int32_t next = Audio_PlaySimpleSound(0, 1, 0.5);
    ASSERT_GT(next, 0);
    EXPECT_EQ(Audio_GetVoice(next)->sourceIndex, 50);
}

// Pump(2000) runs far past the 10 ms blip. The finished source reads AL_STOPPED and its voice is
// reused, so the voice list stays at one entry.
TEST_F(Voices, AFinishedSoundsSourceIsReclaimed) {
    const int32_t v = Audio_PlaySimpleSound(2, 0, 1);
    Pump(2000);  // the 10 ms blip is over
    EXPECT_EQ(SourceState(SourceOf(v)), AL_STOPPED);
    EXPECT_FALSE(Audio_IsPlaying(v));
    const int32_t again = Audio_PlaySimpleSound(2, 0, 1);
    EXPECT_EQ(g_AudioVoices.size(), 1u);
    EXPECT_TRUE(Audio_IsPlaying(again));
}

// A stop mutes the source's gain at once and hides the voice from Audio_IsPlaying. The AL source
// keeps playing through one tick and stops on the second, when the voice turns inactive.
TEST_F(Voices, ACountdownStopSilencesAtOnceAndEndsOnTheSecondTick) {
    const int32_t a = Audio_PlaySimpleSound(0, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(0, 1, 1);
    const int32_t source = SourceOf(a);
    Audio_StopSound(a);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.0f);
    EXPECT_FALSE(Audio_IsPlaying(a));
    EXPECT_TRUE(Audio_IsPlaying(b));  // stopping one voice leaves the other
    Tick();
    EXPECT_EQ(SourceState(source), AL_PLAYING);
    Tick();
    EXPECT_EQ(SourceState(source), AL_STOPPED);
    // Voice 0 is a's, since a was allocated first and owns source 0.
    EXPECT_FALSE(g_AudioVoices[0]->active);
    // Stopping the sound id stops every voice of it.
    Audio_StopSound(0);
    Tick();
    Tick();
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_IsPlaying(b));
}

// Pausing a voice id touches only that voice, and pausing the sound id pauses every voice of it.
// Audio_ResumeAll sets both AL sources playing again.
TEST_F(Voices, PauseAndResumeByVoiceAndBySound) {
    const int32_t a = Audio_PlaySimpleSound(0, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(0, 1, 1);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_FALSE(Audio_IsPaused(b));
    EXPECT_TRUE(Audio_IsPlaying(a));  // paused still counts as playing
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(b));
    Audio_ResumeAll();
    EXPECT_EQ(SourceState(SourceOf(a)), AL_PLAYING);
    EXPECT_EQ(SourceState(SourceOf(b)), AL_PLAYING);
}

// Requests round up to the next multiple of four, with at least four: 5 gives 8, 9 gives 12, 0
// gives 4. The source list is resized to the same count each time.
TEST_F(Voices, ChannelCountsRoundUpToMultiplesOfFour) {
    struct Case {
        int32_t asked, channels;
    } cases[] = {{5, 8}, {2, 4}, {3, 4}, {0, 4}, {9, 12}, {128, 128}};
    for (const Case& c : cases) {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(g_AudioChannelCount, c.channels) << c.asked;
        EXPECT_EQ(g_AudioSources.size(), size_t(c.channels)) << c.asked;
    }
    g_log.clear();
    // Setting the count it already has (128 from the last case) logs nothing; only a real change
    // to 8 is logged.
    Audio_SetChannelCount(128);
    EXPECT_FALSE(Logged("Audio setting channel count"));
    Audio_SetChannelCount(8);
    EXPECT_TRUE(Logged("Audio setting channel count to 8"));
    // Eight plays fill the eight sources, so a ninth at the same priority returns -1.
    for (int i = 0; i < 8; ++i) Audio_PlaySimpleSound(0, 1, 1);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1, 1), -1);
}

// The first emitter gets index 0, which the log names. After it is freed, a play on it returns -1.
// Index 5 was never created and also returns -1.
TEST_F(Voices, AnInactiveEmitterRefusesToPlay) {
    const int32_t e = Audio_CreateEmitter();
    Audio_FreeEmitter(e);
    EXPECT_EQ(Audio_PlaySound(e, 0, 0, 1), -1);
    EXPECT_TRUE(Logged("Audio_PlaySound Attempting to play sound on inactive emitter 0"));
    EXPECT_EQ(Audio_PlaySound(5, 0, 0, 1), -1);
}

// With Audio_Off every call returns its failure value at once. The gain setter changes nothing, so
// the record's 0.8 still reads back. No voice is allocated.
TEST_F(Voices, NoAudioMakesEveryRoutineReturnAtOnce) {
    Audio_Off = true;
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1), -1);
    EXPECT_FALSE(Audio_Exists(0));
    EXPECT_EQ(Audio_GetType(0), -1);
    EXPECT_EQ(Audio_GetSoundLength(0), -1);
    Audio_SetSoundGain(0, 0.1, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(0), 0.8f);
    EXPECT_EQ(Audio_AllocVoice(0, 1), nullptr);
    EXPECT_TRUE(g_AudioVoices.empty());
}

TEST_F(Voices, TheCallLogReportsTheGamesAudioCallsWhenSet) {
    // Static so the capture-free lambda below can reach it; cleared because a static outlives one
    // run of the test.
    static std::vector<std::string> calls;
    calls.clear();
    Audio_PlaySimpleSound(0, 0, 1);  // off by default: nothing recorded
    // The entry formatter casts a and b to int, so fractions are cut off: a gain of 0.5 is logged
    // as 0.
    Audio_SetCallLog([](const char* call, int32_t id, double a, double b) {
        calls.push_back(std::string(call) + " " + std::to_string(id) + " " + std::to_string(int(a)) + " " +
                        std::to_string(int(b)));
    });
    const int32_t v = Audio_PlaySimpleSound(0, 1, 1);
    Audio_SetSoundGain(v, 0.5, 100);
    Audio_SetSoundPitch(0, 2);
    Audio_StopSound(v);
    Audio_SetChannelCount(16);
    AudioGroup_StartLoad(1);
    Audio_SetCallLog(nullptr);
    Audio_StopSound(0);
    // The first play ran before the log was set and the last stop after it was cleared, so neither
    // is recorded. The channel call is logged with id -1 and the asked count 16.
    const std::vector<std::string> expected = {"play 0 1 " + std::to_string(v), "gain " + std::to_string(v) + " 0 100",
                                               "pitch 0 2 0", "stop " + std::to_string(v) + " 0 0", "channels -1 16 0",
                                               "group_load 1 0 0"};
    EXPECT_EQ(calls, expected);
}
