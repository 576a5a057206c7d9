// The legacy layer's music player: where a music file is looked for, files it
// cannot open, play, pause, resume, stop and volume, a second play of the open
// file, and MP3 music heard through the pump (fixtures made by mp3make).
#include "AudioFixture.h"

#include "Devize/Vornic.h"
#include "Sound/Sound_MusicPlayer.h"
#include "Variable/Variable_Global.h"

using namespace audiotest;

namespace {

// A sine fixture of amplitude 0.5 played whole: an RMS of about 11585 (the
// encoder leaves it some 5 % lower).
constexpr double kToneRms = 0.5 * 32767 / M_SQRT2;

class Music : public AudioWorld {
protected:
    // 0: music by name (kind 1, ".mp3"); 1: an effect in the archive.
    void SetUp() override {
        AudioWorld::SetUp();
        const std::string root = bundle.string() + "/";
        Runner_SetDirectories(root.c_str(), root.c_str());
        Variable_FreeWorkingDirectory();
        Variable_InitWorkingDirectory((root + "game/game.ios").c_str());
        std::filesystem::create_directories(bundle / "games");
        std::filesystem::create_directories(bundle / "game");
        writer.AddLegacySound({.name = "theme", .kind = 1, .extension = ".mp3", .fileName = "theme.mp3", .preload = false});
        writer.AddLegacySound({.name = "hit", .fileName = "hit.wav", .audioIndex = 0});
        writer.AddAudio(ToneWav(44100, 1, 0.2));
    }

    void TearDown() override {
        AudioWorld::TearDown();
        Variable_FreeWorkingDirectory();
        Runner_SetDirectories("", "");
    }

    // Copies an mp3make fixture to a path under the bundle.
    void PutFixture(const char* fixture, const std::string& where) {
        const std::vector<uint8_t> bytes = ReadFile(std::string(VN_MP3_FIXTURES) + "/" + fixture + ".mp3");
        ASSERT_GT(bytes.size(), 1000u);
        WriteBundleFile(where, bytes);
    }

    // Frames of the pump, a frame's tick (which refills the music) every 1024.
    std::vector<int16_t> Listen(int32_t frames) {
        std::vector<int16_t> all;
        for (int32_t done = 0; done < frames; done += 1024) {
            Tick();
            const std::vector<int16_t> part = Pump(std::min(1024, frames - done));
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    int32_t MusicHandle() { return Sound_Get(0)->GetHandle(); }
};

}  // namespace

TEST_F(Music, TheFileIsLookedForInTheGamesFolderThenBesideTheGame) {
    struct Case {
        std::vector<std::string> files;  // under the bundle
        const char* name;
        const char* expected;  // under the bundle
    };
    const std::vector<Case> cases = {
        {{"games/theme.mp3", "game/theme.mp3"}, "theme.mp3", "games/theme.mp3"},
        {{"game/theme.mp3"}, "theme.mp3", "game/theme.mp3"},
        {{"games/theme.mp3"}, "Theme.MP3", "games/theme.mp3"},
        // Only the lower-case name is looked for.
        {{"games/Theme.mp3"}, "Theme.mp3", "game/theme.mp3"},
        // Found nowhere: the game file's folder all the same.
        {{}, "theme.mp3", "game/theme.mp3"},
    };
    Load(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" expecting ") + c.expected);
        for (const char* folder : {"games", "game"}) {
            std::filesystem::remove_all(bundle / folder);
            std::filesystem::create_directories(bundle / folder);
        }
        for (const std::string& file : c.files) WriteBundleFile(file, {1, 2, 3});
        EXPECT_EQ(MusicPlayer_FindFile(c.name), bundle.string() + "/" + c.expected);
    }
}

TEST_F(Music, AFileThatCannotBeOpenedIsLoggedAndForgotten) {
    struct Case {
        const char* what;
        bool exists;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing", false, {}, "No such file or directory"},
        {"text", true, {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c', '\n'}, "no MPEG audio"},
        {"empty", true, {}, "no MPEG audio"},
    };
    Load(true);
    PutFixture("tone440_stereo", "games/good.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(bundle / "games/theme.mp3");
        if (c.exists) WriteBundleFile("games/theme.mp3", c.bytes);
        // A good file is open before: the failed one replaces it all the same.
        MusicPlayer_Play("good.mp3", true);
        ASSERT_TRUE(MusicPlayer_IsPlaying());
        g_log.clear();
        Sound_Play("theme.mp3", MusicHandle(), true);
        EXPECT_TRUE(Logged("cannot open"));
        EXPECT_TRUE(Logged(c.reason));
        EXPECT_TRUE(Logged("theme.mp3"));
        EXPECT_EQ(MusicPlayer_OpenFile(), "");
        EXPECT_FALSE(Sound_IsPlaying("theme.mp3", MusicHandle()));
        const std::vector<int16_t> heard = Listen(4096);
        EXPECT_EQ(Rms(heard, 0, 4096), 0);
        // Nothing is left to resume.
        SoundHardware_ResumeMusic();
        EXPECT_FALSE(MusicPlayer_IsPlaying());
    }
}

TEST_F(Music, PlayPauseResumeStopAndVolume) {
    PutFixture("tone440_stereo", "games/theme.mp3");
    Load(true);
    EXPECT_EQ(SoundHardware_SessionCategory(), ESoundSessionCategory::Ambient);
    EXPECT_TRUE(Logged("Audio session category: ambient"));
    const int32_t handle = MusicHandle();
    Sound_Play("theme.mp3", handle, true);
    EXPECT_TRUE(Sound_IsPlaying("theme.mp3", handle));
    EXPECT_EQ(MusicPlayer_OpenFile(), bundle.string() + "/games/theme.mp3");
    const int32_t source = MusicPlayer_Source();
    ASSERT_GT(source, 0);
    EXPECT_FLOAT_EQ(SourceGain(source), 1.0f);
    Listen(2048);

    // An audio interruption pauses the music and its end resumes it.
    Audio_SuspendLegacy();
    EXPECT_FALSE(Sound_IsPlaying("theme.mp3", handle));
    EXPECT_EQ(SourceState(source), AL_PAUSED);
    EXPECT_EQ(Rms(Listen(2048), 0, 2048), 0);
    Audio_ResumeLegacy();
    EXPECT_TRUE(Sound_IsPlaying("theme.mp3", handle));
    EXPECT_GT(Rms(Listen(4096), 1024, 2048), 0.8 * kToneRms);

    // The music's volume: at once, then a fade of 1000 ms at 30 frames a
    // second in 1000 / 33 = 30 steps, one a tick.
    Sound_SetVolume(handle, 0, 0.25);
    Tick();
    EXPECT_FLOAT_EQ(MusicPlayer_Volume(), 0.25f);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.25f);
    Sound_SetVolume(handle, 1000, 1.0);
    for (int i = 0; i < 15; ++i) Tick();
    EXPECT_NEAR(SourceGain(source), 0.625f, 1e-4);
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_NEAR(SourceGain(source), 1.0f, 1e-4);

    // A stop under the name it started with forgets the file.
    Sound_Stop("theme.mp3", handle);
    EXPECT_FALSE(Sound_IsPlaying("theme.mp3", handle));
    EXPECT_EQ(MusicPlayer_OpenFile(), "");
    SoundHardware_ResumeMusic();
    EXPECT_FALSE(MusicPlayer_IsPlaying());
    EXPECT_EQ(Rms(Listen(2048), 0, 2048), 0);
}

TEST_F(Music, ASecondPlayOfTheOpenFileRewinds) {
    PutFixture("tone440_stereo", "games/theme.mp3");  // one second
    Load(true);
    MusicPlayer_Play("theme.mp3", false);
    const int32_t source = MusicPlayer_Source();
    Listen(26460);  // 0.6 s
    ASSERT_TRUE(MusicPlayer_IsPlaying());
    g_log.clear();
    MusicPlayer_Play("theme.mp3", false);
    EXPECT_EQ(MusicPlayer_Source(), source);
    EXPECT_TRUE(g_log.empty());
    // From the start again: a whole second still to come, not 0.4 s.
    Listen(39690);  // 0.9 s
    EXPECT_TRUE(MusicPlayer_IsPlaying());
    Listen(8820);   // past the end
    EXPECT_FALSE(MusicPlayer_IsPlaying());

    // Paused, it is rewound and stays paused; the loop flag is taken anew.
    MusicPlayer_Resume();
    Listen(4410);
    MusicPlayer_Pause();
    MusicPlayer_Play("theme.mp3", true);
    EXPECT_FALSE(MusicPlayer_IsPlaying());
    EXPECT_EQ(Rms(Listen(2048), 0, 2048), 0);
    MusicPlayer_Resume();
    Listen(66150);  // 1.5 s: looping
    EXPECT_TRUE(MusicPlayer_IsPlaying());
}

TEST_F(Music, MusicIsHeardThroughThePump) {
    PutFixture("tone440_stereo", "games/theme.mp3");
    PutFixture("tone440_mono", "game/short.mp3");  // 22.05 kHz mono, half a second
    Load(true);

    Sound_Play("theme.mp3", MusicHandle(), false);
    std::vector<int16_t> heard = Listen(8192);
    EXPECT_NEAR(Period(heard, 2048), 44100.0 / 440, 0.2);
    EXPECT_NEAR(Rms(heard, 2048, 4096), kToneRms, 0.1 * kToneRms);
    MusicPlayer_SetVolume(0.5f);
    heard = Listen(8192);
    EXPECT_NEAR(Rms(heard, 2048, 4096), 0.5 * kToneRms, 0.05 * kToneRms);
    MusicPlayer_SetVolume(1.0f);

    // A MIDI name plays the ".mp3" of its base name; resampled from 22.05 kHz.
    Sound_Play("short.mid", -1, true);
    EXPECT_EQ(MusicPlayer_OpenFile(), bundle.string() + "/game/short.mp3");
    heard = Listen(132300);  // 3 s of a half-second file: six passes, more than one queue holds
    EXPECT_TRUE(Sound_IsPlaying("short.mid", -1));
    EXPECT_NEAR(Period(heard, 44100), 44100.0 / 440, 0.2);
    EXPECT_GT(Rms(heard, 120000, 8192), 0.8 * kToneRms);

    // Without the loop it ends on time and falls silent.
    Sound_Play("short.mid", -1, false);
    heard = Listen(26460);  // 0.6 s
    EXPECT_FALSE(Sound_IsPlaying("short.mid", -1));
    EXPECT_GT(Rms(heard, 4096, 8192), 0.8 * kToneRms);
    EXPECT_EQ(Rms(heard, 24000, 2048), 0);
}
