// Sound entries, audio groups loaded from their files on a thread, damaged
// entries and files, names, and the system's suspension.
#include "AudioFixture.h"
#include "Code/Code_Array.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

using namespace audiotest;

namespace {

// Builds an archive with three groups and four sounds: sound 0's data is in the archive, the data
// for sounds 1 and 2 is in a bundle file, and sound 3 has no file at first. It also provides
// helpers that wait for a threaded load and read what that load posted.
class Groups : public AudioWorld {
protected:
    // Group 0 holds sound 0 (in the archive); group 1 ("music") holds sounds
    // 1 and 2, whose data is in "audiogroup1.dat"; group 2 has no file.
    void SetUp() override {
        // Runs first because it creates the bundle directory that WriteBundleFile writes into, and
        // Load needs the pump output it selects.
        AudioWorld::SetUp();
        writer.AddAudioGroup("audiogroup_default");
        writer.AddAudioGroup("music");
        writer.AddAudioGroup("missing");
        // audioIndex counts within a group's own data: sound 2 takes entry 1 of group 1's file,
        // and sounds 0, 1 and 3 each take entry 0 of their own group.
        writer.AddSound({.name = "jump", .fileName = "jump.wav", .group = 0, .audioIndex = 0});
        writer.AddSound({.name = "theme", .fileName = "theme.wav", .group = 1, .audioIndex = 0});
        writer.AddSound({.name = "jump", .fileName = "jump2.wav", .group = 1, .audioIndex = 1});
        writer.AddSound({.name = "gone", .fileName = "gone.wav", .group = 2, .audioIndex = 0});
        writer.AddAudio(ToneWav(44100, 1, 0.2));
        // Entry 0 (theme) is a one-second stereo tone, which later gives Audio_GetSoundLength(1)
        // == 1.0. Entry 1 is 0.1 s of 22050 Hz mono.
        WriteBundleFile("audiogroup1.dat", vntools::BuildAudioGroupFile({ToneWav(44100, 2, 1.0), ToneWav(22050, 1, 0.1)}));
        Load();
    }

    // Ticks until the group's load is reported (the thread runs on its own).
    void TickUntilLoaded(int32_t g) {
        // Each round sleeps 2 ms of real time for the loader thread and then ticks the fixed
        // clock. The loop stops early once the group is loaded, and the caller asserts the result
        // after at most 500 rounds.
        for (int i = 0; i < 500 && !AudioGroup_IsLoaded(g); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Tick();
        }
    }

    // The ds_map posted by the last completed job of the list, -1 when none.
    int32_t PostedMap() {
        int32_t map = -1;
        // Calls the post callback of every completed job that has one. Each call may overwrite
        // map, so the map from the last such job is the one returned.
        for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext) {
            if (job->state != HTTP_STATE_COMPLETE || !job->post) continue;
            EXPECT_EQ(job->post(job, job->pData, &map), 72);
        }
        return map;
    }
};

std::string MapString(int32_t map, const char* key) {
    CDsMap* m = DsMap_Get(map);
    // Gives "" for a missing map, a missing key, a non-string value or null text, so a failed
    // lookup fails the comparison instead of crashing.
    const SDsMapEntry* e = m ? m->Find(key) : nullptr;
    return e && e->value.Kind() == VALUE_STRING && e->value.pString && e->value.pString->text ? e->value.pString->text : "";
}
double MapReal(int32_t map, const char* key) {
    CDsMap* m = DsMap_Get(map);
    const SDsMapEntry* e = m ? m->Find(key) : nullptr;
    // -1 stands for a missing map or key, which cannot match a group id of 0 or above.
    return e ? e->value.ToReal() : -1;
}

}  // namespace

TEST_F(Groups, EntriesNamesAndGroupQueries) {
    EXPECT_EQ(Audio_Find("jump"), 2);  // the later of two equal names
    EXPECT_EQ(Audio_Find("nothing"), -1);
    EXPECT_STREQ(Audio_GetName(1), "theme");
    // Index 7 is past the four entries. Group index 3 below is past the three groups.
    EXPECT_STREQ(Audio_GetName(7), "<undefined>");
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(3), "<undefined>");
    EXPECT_EQ(Audio_GetAssetCount(), 4);
    EXPECT_EQ(g_AudioGroups[1]->soundCount, 2);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(-1));
    EXPECT_EQ(AudioGroup_GetProgress(0), 100);
    // Group 0 is loaded from the archive, so there is nothing to start and the call gives 0.
    EXPECT_EQ(AudioGroup_StartLoad(0), 0);
    // Sounds of an unloaded group do not play; their records stay.
    EXPECT_EQ(Audio_PlaySimpleSound(1, 0, 1), -1);
    // For the same unloaded sound, the positional call gives 0 while the simple call gives -1.
    // Both paths are pinned here.
    EXPECT_EQ(Audio_PlaySoundAt(1, 0, 0, 0, 0, 1, 1, 1, 1), 0);
    EXPECT_TRUE(Logged("theme: Audio Group 1 is not loaded"));
    EXPECT_GT(Audio_PlaySimpleSound(0, 0, 1), 0);
}

TEST_F(Groups, AGroupLoadsOnItsThreadAndIsReportedByTheTick) {
    // The first start gives 1 and logs. A second start while the load is still running gives 0.
    EXPECT_EQ(AudioGroup_StartLoad(1), 1);
    EXPECT_TRUE(Logged("Audio group 1 -> Loading..."));
    EXPECT_EQ(AudioGroup_StartLoad(1), 0);  // already loading
    TickUntilLoaded(1);
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_TRUE(Logged("Audio group 1 -> Loaded"));
    EXPECT_EQ(AudioGroup_GetProgress(1), 100);
    // The thread's completion is delivered as a posted map carrying the type and the group id.
    const int32_t map = PostedMap();
    EXPECT_EQ(MapString(map, "type"), "audiogroup_load");
    EXPECT_EQ(MapReal(map, "group_id"), 1);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 1.0f);
    EXPECT_EQ(AudioGroup_StartLoad(1), 0);  // loaded
    // Frees the job list so these completed jobs are not posted again in later tests.
    Http_FreeAll();
}

TEST_F(Groups, UnloadingWaitsForTheGroupsVoicesAndForgetsTheData) {
    AudioGroup_StartLoad(1);
    TickUntilLoaded(1);
    const int32_t v = Audio_PlaySimpleSound(1, 1, 1);
    ASSERT_GT(v, 0);
    // Only the first unload is accepted, giving 1 and moving the group to UNLOADING. The repeat
    // gives 0.
    EXPECT_EQ(AudioGroup_Unload(1), 1);
    EXPECT_EQ(AudioGroup_Unload(1), 0);
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADING);
    Tick();  // the countdown stop is still running
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADING);
    // In this setup, UNLOADED is reached on the third tick after the unload.
    Tick();
    Tick();
    EXPECT_EQ(g_AudioGroups[1]->state, AUDIOGROUP_UNLOADED);
    EXPECT_TRUE(Logged("Audio group 1 -> Unloaded"));
    // Every sound of the group has its data pointer cleared and holds no positive buffer.
    for (SAudioAsset* s : g_AudioGroups[1]->sounds) {
        EXPECT_EQ(s->data, nullptr);
        EXPECT_LE(s->alBuffer, 0);
    }
    // Loading again brings the data back.
    EXPECT_EQ(AudioGroup_StartLoad(1), 1);
    TickUntilLoaded(1);
    EXPECT_GT(Audio_PlaySimpleSound(1, 0, 1), 0);
    Http_FreeAll();
}

TEST_F(Groups, MissingAndDamagedGroupFilesAreRefused) {
    // No audiogroup2.dat exists yet, so the start is refused and the failure is logged.
    EXPECT_EQ(AudioGroup_StartLoad(2), 0);
    EXPECT_TRUE(Logged("Failed to load audiogroup2.dat"));
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"under 16 bytes", {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O'}},
        {"another chunk", {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'S', 'O', 'N', 'D', 4, 0, 0, 0, 0, 0, 0, 0}},
        {"an empty chunk", {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'A', 'U', 'D', 'O', 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, so the check below sees only that case's message.
        g_log.clear();
        WriteBundleFile("audiogroup2.dat", c.file);
        EXPECT_EQ(AudioGroup_StartLoad(2), 0) << c.what;
        EXPECT_TRUE(Logged("Format error loading audiogroup2.dat")) << c.what;
        EXPECT_EQ(g_AudioGroups[2]->state, AUDIOGROUP_UNLOADED) << c.what;
    }
    // Entries that point outside the chunk, or run past it, give no data.
    std::vector<uint8_t> file = vntools::BuildAudioGroupFile({ToneWav(8000, 1, 0.01)});
    // Writes a value 40 bytes past the file's end over bytes 20..23. The group still loads (the
    // start gives 1), but sound 3, its only sound, gets no data.
    uint32_t bad = uint32_t(file.size() + 40);
    memcpy(file.data() + 20, &bad, 4);
    WriteBundleFile("audiogroup2.dat", file);
    EXPECT_EQ(AudioGroup_StartLoad(2), 1);
    TickUntilLoaded(2);
    EXPECT_EQ(g_AudioAssets[3]->data, nullptr);
    file = vntools::BuildAudioGroupFile({ToneWav(8000, 1, 0.01)});
    const uint32_t tooLong = 1u << 30;
    memcpy(file.data() + 24, &tooLong, 4);
    // Parses the chunk body directly, past the 16-byte header, with the whole file as the base. A
    // length of 1 << 30 runs far past the file.
    Audio_WAVsFrom(file.data() + 16, file.size() - 16, file.data(), file.size(), 2);
    EXPECT_EQ(g_AudioAssets[3]->data, nullptr);
    Http_FreeAll();
}

// The flag values map to storage kinds: 100 streamed, 102 compressed, 103 decoded on load, 50
// streamed and compressed; 0, 101 and 104 set none of these. Every entry starts with pitch 1 and
// length -1.
TEST(AudioEntries, StorageKindsFollowTheFlags) {
    struct Case {
        uint32_t flags;
        bool streamed, compressed, decodeOnLoad;
    } cases[] = {{100, true, false, false}, {101, false, false, false}, {102, false, true, false},
                 {103, false, false, true},  {0, false, false, false},   {50, true, true, false},
                 {104, false, false, false}};
    vntools::ArchiveWriter w;
    for (const Case& c : cases) w.AddSound({.name = "s", .flags = c.flags, .fileName = ""});
    std::vector<uint8_t> bytes = w.Finish();
    SArchive a;
    a.data = bytes.data();
    a.size = bytes.size();
    // The chunk is built by hand because this test has no fixture or Load.
    SChunk chunk{&a, w.ChunkDataOffset("SOND"), w.ChunkLength("SOND")};
    ASSERT_TRUE(Audio_Load(chunk));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SAudioAsset& s = *g_AudioAssets[i];
        EXPECT_EQ(s.streamed, cases[i].streamed) << cases[i].flags;
        EXPECT_EQ(s.compressed, cases[i].compressed) << cases[i].flags;
        EXPECT_EQ(s.decodeOnLoad, cases[i].decodeOnLoad) << cases[i].flags;
        EXPECT_FLOAT_EQ(s.pitch, 1.0f);
        EXPECT_FLOAT_EQ(s.length, -1.0f);
    }
    // An entry whose reference runs past the chunk leaves its slot empty.
    uint32_t outside = w.ChunkDataOffset("SOND") + w.ChunkLength("SOND") - 8;
    // The word 4 bytes into the chunk data is replaced with an offset 8 bytes before the chunk's
    // end. Reloading then leaves entry 0 empty while entry 1 still loads.
    memcpy(bytes.data() + w.ChunkDataOffset("SOND") + 4, &outside, 4);
    ASSERT_TRUE(Audio_Load(chunk));
    EXPECT_EQ(g_AudioAssets[0], nullptr);
    EXPECT_NE(g_AudioAssets[1], nullptr);
}

TEST_F(Groups, WithoutGroupsEverySoundIsGroupZero) {
    // The device is quit and the static state reset before a second archive is loaded into the
    // same fixture.
    Sound_QuitDevice();
    Audio_StaticInit();
    vntools::ArchiveWriter w;
    w.AddSound({.name = "a", .fileName = "a.wav", .group = 3, .audioIndex = 0});
    w.AddAudio(ToneWav(8000, 1, 0.05));
    // The new writer has no AGRP chunk, so Load skips AudioGroup_Load, and the group 3 written for
    // the sound is stored as 0.
    writer = std::move(w);
    Load();
    EXPECT_EQ(g_AudioAssets[0]->group, 0);
    EXPECT_GT(Audio_PlaySimpleSound(0, 0, 1), 0);
}

TEST_F(Groups, SuspendStopsTheTickUntilResumed) {
    const int32_t v = Audio_PlaySimpleSound(0, 1, 1);
    // Fades the voice from 1 to 0 over 100 ms. While suspended, a 200 ms tick leaves the gain at
    // 1. After resuming, one tick finds the clock past the fade's end and sets 0.
    Audio_SetSoundGain(v, 0, 100);
    Audio_Suspend();
    EXPECT_TRUE(Logged("Suspending Audio..."));
    EXPECT_TRUE(Logged("Audio Suspended"));
    Tick(200000);
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(v), 1.0f);
    Audio_Resume();
    Tick();
    EXPECT_FLOAT_EQ(Audio_GetSoundGain(v), 0.0f);
}
