// The legacy sound layer: its table from the archive, effects on four sources
// in turn, stepped fades, music names, and the device's life.
#include "AudioFixture.h"

using namespace audiotest;

namespace {

class Legacy : public AudioWorld {
protected:
    // 0: an effect in the archive; 1: an empty slot; 2: a music file by name;
    // 3: an upper-case music name, which is not taken for music.
    void SetUp() override {
        AudioWorld::SetUp();
        writer.AddLegacySound({.name = "hit", .fileName = "hit.wav", .volume = 0.5f, .audioIndex = 0});
        writer.AddEmptySlot("SOND");
        writer.AddLegacySound({.name = "theme", .kind = 1, .extension = ".mp3", .fileName = "theme.mp3", .preload = false});
        writer.AddLegacySound({.name = "loud", .extension = ".wav", .fileName = "THEME.MP3", .audioIndex = 0});
        writer.AddAudio(ToneWav(44100, 1, 0.5));
        Load(true);
    }
};

}  // namespace

TEST_F(Legacy, TheTableFromTheArchive) {
    EXPECT_EQ(Sound_Number(), 4);
    EXPECT_TRUE(Sound_Exists(0));
    EXPECT_FALSE(Sound_Exists(1));
    EXPECT_STREQ(Sound_GetName(0), "hit");
    EXPECT_STREQ(Sound_GetName(1), "<undefined>");
    EXPECT_EQ(Sound_Find("theme"), 2);
    EXPECT_EQ(Sound_Find("nothing"), -1);
    EXPECT_TRUE(Logged("Sound_Init()"));
    EXPECT_TRUE(Logged("Wave_Init()"));
    CSound* hit = Sound_Get(0);
    ASSERT_NE(hit, nullptr);
    EXPECT_DOUBLE_EQ(hit->volume, 0.5);
    EXPECT_GE(hit->handle, 0);  // prepared with the game
    EXPECT_LT(Sound_Get(2)->handle, 0);  // not preloaded
    // The audio system is off for such an archive.
    EXPECT_FALSE(Audio_IsNewSystem());
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1), -1);
}

TEST_F(Legacy, AnEffectTakesItsFourSourcesInTurn) {
    const int32_t handle = Sound_Get(0)->GetHandle();
    std::vector<int32_t> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(SoundHardware_NextSource(handle));
        Sound_Play("hit.wav", handle, false);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(Sound_IsPlaying("hit.wav", handle));
    EXPECT_EQ(SourceState(SoundHardware_Source(handle, 3)), AL_PLAYING);
    Sound_Stop("hit.wav", handle);
    EXPECT_FALSE(Sound_IsPlaying("hit.wav", handle));
}

TEST_F(Legacy, FadesStepOncePerTick) {
    const int32_t handle = Sound_Get(0)->GetHandle();
    // Preparing set the sound's volume as a one-step fade.
    EXPECT_FLOAT_EQ(SoundHardware_EffectVolume(handle), 1.0f);
    Tick();
    EXPECT_FLOAT_EQ(SoundHardware_EffectVolume(handle), 0.5f);
    // No room: 30 frames a second, 2000 ms in 2000 / 33 = 60 steps.
    Sound_SetVolume(handle, 2000, 1.0);
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_NEAR(SoundHardware_EffectVolume(handle), 0.75f, 1e-4);
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_NEAR(SoundHardware_EffectVolume(handle), 1.0f, 1e-4);
}

TEST_F(Legacy, MusicNamesAreCaseSensitiveAndNoPlayerOpens) {
    Sound_Play("theme.mp3", Sound_Get(2)->GetHandle(), true);
    EXPECT_TRUE(Logged("cannot open"));
    EXPECT_FALSE(Sound_IsPlaying("theme.mp3", -1));
    // "THEME.MP3" is an effect name: it plays on its sources.
    const int32_t handle = Sound_Get(3)->GetHandle();
    Sound_Play("THEME.MP3", handle, false);
    EXPECT_TRUE(Sound_IsPlaying("THEME.MP3", handle));
}

TEST_F(Legacy, AddingAMissingFileLeavesAnEmptySlot) {
    EXPECT_EQ(Sound_Add("nothing.wav", 0, true), -1);
    EXPECT_EQ(Sound_Number(), 5);
    EXPECT_FALSE(Sound_Exists(4));
    WriteBundleFile("blip.wav", ToneWav(22050, 1, 0.05));
    const int32_t added = Sound_Add("blip.wav", 0, true);
    ASSERT_EQ(added, 5);
    EXPECT_GE(Sound_Get(added)->handle, 0);
    EXPECT_EQ(Sound_Replace(added, "nothing.wav", 0, true), 0);
    EXPECT_EQ(Sound_Delete(0), 1);
    EXPECT_EQ(Sound_Delete(0), 0);
}

TEST(SoundDevice, NoAudioOpensNothing) {
    Audio_Off = true;
    Audio_StaticInit();
    Sound_PrepareDevice();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(Audio_IsNewSystem());
    SoundTick();
    Sound_QuitDevice();
    Audio_Off = false;
}
