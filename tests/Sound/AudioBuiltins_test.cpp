// The sound group of built-ins, called by name as compiled code calls them,
// and the script-made sounds behind them: buffer sounds heard through the
// pump, play queues with their playback events, recording under SDL's disk
// driver, streams and sync groups.
#include <cstdlib>
#include <map>
#include <variant>

#include "AudioFixture.h"
#include "BuiltinCall.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_CommandLine.h"
#include "Function/Function_Sound.h"
#include "Platform/Platform_IOS.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"
#include "Sound/VOZadaDO/AL_Debug.h"

using namespace audiotest;

namespace {

// Builds a real argument for CallBuiltinNamed.
SValue Real(double d) {
    SValue v;
    v.SetReal(d);
    return v;
}
// Builds a string argument for CallBuiltinNamed.
SValue Text(const char* t) {
    SValue v;
    v.SetString(t);
    return v;
}

// One async event as a test reads it: the subtype its post callback returns, and its ds_map values
// sorted by kind into strings and reals.
struct SPosted {
    int32_t subtype;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
};

// Every completed job of the list, in order, with its map read out.
std::vector<SPosted> PostedEvents() {
    std::vector<SPosted> all;
    // Walks the job list from g_pHttpHead, skipping jobs not yet complete and jobs with no post
    // callback.
    for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext) {
        if (job->state != HTTP_STATE_COMPLETE || !job->post) continue;
        int32_t map = -1;
        SPosted p;
        // The post callback fills in the id of the event's map; maps that exist are destroyed once
        // they have been read.
        p.subtype = job->post(job, job->pData, &map);
        if (CDsMap* m = DsMap_Get(map)) {
            for (const SDsMapEntry* e : m->Entries()) {
                const std::string key = e->key.pString->text;
                if (e->value.Kind() == VALUE_STRING)
                    p.texts[key] = e->value.pString->text;
                else
                    p.reals[key] = e->value.ToReal();
            }
            DsMap_Destroy(map);
        }
        all.push_back(p);
    }
    // Freeing every job afterwards means the next call sees only events posted after this one.
    Http_FreeAll();
    return all;
}

// A loaded game with three sounds and the sound built-ins registered. firstIndex marks where the
// sound group starts in the function table, so tests can walk just that group.
class AudioBuiltins : public AudioWorld {
protected:
    // Sound 0: a WAV tone; 1: the 1 s Ogg tone and 2: the 0.5 s Ogg loop, both
    // played compressed.
    void SetUp() override {
        AudioWorld::SetUp();
        // Buffer functions are registered before firstIndex is taken, so they fall outside the
        // range counted as the sound group.
        InitBufferFunctions();
        firstIndex = g_FunctionCount;
        Sound_RegisterFunctions();
        writer.AddSound({.name = "tone", .fileName = "tone.wav", .audioIndex = 0});
        writer.AddSound({.name = "long", .flags = 102, .fileName = "long.ogg", .audioIndex = 1});
        writer.AddSound({.name = "short", .flags = 102, .fileName = "short.ogg", .audioIndex = 2});
        writer.AddAudio(ToneWav(44100, 2, 0.5));
        writer.AddAudio(OggFixture("tone440_stereo"));
        writer.AddAudio(OggFixture("loop440_stereo"));
        Load();
        // Events posted while loading are dropped, so each test counts only its own.
        Http_FreeAll();
    }
    void TearDown() override {
        Http_FreeAll();
        AudioWorld::TearDown();
        // Buffers are freed only after the audio world has been torn down.
        Buffer_FreeAll();
    }

    // A fixed buffer holding the 16-bit samples.
    static int32_t SampleBuffer(const std::vector<int16_t>& samples) {
        const int32_t id = Buffer_Create(int(samples.size() * 2), BUFFER_KIND_FIXED, 1);
        IBuffer* b = Buffer_Get(id);
        b->WriteRaw(samples.data(), 2, int(samples.size()));
        return id;
    }

    // Value of g_FunctionCount just before Sound_RegisterFunctions.
    int32_t firstIndex = 0;
};

}  // namespace

TEST_F(AudioBuiltins, RegistersTheWholeGroupInOrderWithItsCounts) {
    // Every name of the group in registration order, with its argument count.
    const std::vector<std::pair<const char*, int>> table = {
        {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
        {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_global_volume", 1},
        {"sound_background_tempo", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
        {"sound_effect_chorus", 8}, {"sound_effect_echo", 6}, {"sound_effect_flanger", 8},
        {"sound_effect_gargle", 3}, {"sound_effect_reverb", 5}, {"sound_effect_compressor", 7},
        {"sound_effect_equalizer", 4}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
        {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7},
        {"cd_init", 0}, {"cd_present", 0}, {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0},
        {"cd_length", 0}, {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2},
        {"cd_stop", 0}, {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
        {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1},
        {"audio_play_sound", 3}, {"audio_play_sound_on", 4}, {"audio_play_sound_at", 9}, {"audio_stop_sound", 1},
        {"audio_pause_sound", 1}, {"audio_resume_sound", 1}, {"audio_stop_all", 0}, {"audio_pause_all", 0},
        {"audio_resume_all", 0}, {"audio_exists", 1}, {"audio_sound_is_playable", 1}, {"audio_is_playing", 1},
        {"audio_is_paused", 1}, {"audio_get_type", 1}, {"audio_channel_num", 1}, {"audio_get_name", 1},
        {"audio_system", 0}, {"audio_system_is_available", 0}, {"audio_sound_length", 1},
        {"audio_sound_set_track_position", 2}, {"audio_sound_get_track_position", 1}, {"audio_sound_gain", 3},
        {"audio_sound_pitch", 2}, {"audio_sound_get_gain", 1}, {"audio_sound_get_pitch", 1},
        {"audio_master_gain", 1}, {"audio_set_master_gain", 2}, {"audio_get_master_gain", 1},
        {"audio_falloff_set_model", 1}, {"audio_listener_position", 3}, {"audio_listener_velocity", 3},
        {"audio_listener_orientation", 6}, {"audio_listener_set_position", 4}, {"audio_listener_set_velocity", 4},
        {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1}, {"audio_get_listener_count", 0},
        {"audio_get_listener_info", 1}, {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1},
        {"audio_sound_get_listener_mask", 1}, {"audio_sound_set_listener_mask", 2}, {"audio_emitter_create", 0},
        {"audio_emitter_free", 1}, {"audio_emitter_exists", 1}, {"audio_emitter_position", 4},
        {"audio_emitter_velocity", 4}, {"audio_emitter_get_x", 1}, {"audio_emitter_get_y", 1},
        {"audio_emitter_get_z", 1}, {"audio_emitter_get_vx", 1}, {"audio_emitter_get_vy", 1},
        {"audio_emitter_get_vz", 1}, {"audio_emitter_gain", 2}, {"audio_emitter_get_gain", 1},
        {"audio_emitter_pitch", 2}, {"audio_emitter_get_pitch", 1}, {"audio_emitter_falloff", 4},
        {"audio_emitter_get_listener_mask", 1}, {"audio_emitter_set_listener_mask", 2}, {"audio_group_load", 1},
        {"audio_group_unload", 1}, {"audio_group_is_loaded", 1}, {"audio_group_load_progress", 1},
        {"audio_group_name", 1}, {"audio_group_stop_all", 1}, {"audio_group_set_gain", 3},
        {"audio_create_buffer_sound", 6}, {"audio_free_buffer_sound", 1}, {"audio_create_play_queue", 3},
        {"audio_free_play_queue", 1}, {"audio_queue_sound", 4}, {"audio_start_recording", 1},
        {"audio_stop_recording", 1}, {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1},
        {"audio_create_sync_group", 1}, {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 2},
        {"audio_start_sync_group", 1}, {"audio_stop_sync_group", 1}, {"audio_pause_sync_group", 1},
        {"audio_resume_sync_group", 1}, {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_is_playing", 1},
        {"audio_sync_group_debug", 1}, {"audio_create_stream", 1}, {"audio_destroy_stream", 1}, {"audio_debug", 1},
        {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0}, {"audio_resume_music", 0},
        {"audio_music_gain", 2}, {"audio_music_is_playing", 0},
    };
    // The table's own size is checked first, so a miscounted table fails before the entries are
    // compared with registration.
    ASSERT_EQ(table.size(), 137u);
    ASSERT_EQ(g_FunctionCount - firstIndex, 137);
    for (size_t i = 0; i < table.size(); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // -2 is not a real count, so it would show if Function_GetInfo never wrote one.
        int count = -2;
        Function_GetInfo(firstIndex + int(i), &name, &routine, &count);
        EXPECT_STREQ(name, table[i].first) << i;
        EXPECT_EQ(count, table[i].second) << table[i].first;
        EXPECT_NE(routine, nullptr) << table[i].first;
    }
}

TEST_F(AudioBuiltins, GoodAndBadIdsGiveTheirResults) {
    using Expected = std::variant<double, std::string, std::monostate>;
    struct Case {
        const char* name;
        std::vector<SValue> args;
        Expected expected;
    };
    const int32_t emitter = int32_t(CallReal("audio_emitter_create"));
    // The emitter is placed at (3, 4, 5), so audio_emitter_get_x should give 3.
    Audio_SetEmitterPosition(emitter, 3, 4, 5);
    // Only sounds 0, 1 and 2 exist, so 57 and 99 are missing. Unused ids in the ranges that buffer
    // sounds (100000), queues (200000) and streams (300000) are numbered from, as other tests
    // show, check each kind's bad-id answer; 250000 lies in none of those ranges.
    const std::vector<Case> cases = {
        {"audio_exists", {Real(0)}, 1.0},
        {"audio_exists", {Real(57)}, 0.0},
        {"audio_get_type", {Real(0)}, 0.0},
        {"audio_get_type", {Real(-5)}, -1.0},
        {"audio_get_name", {Real(1)}, std::string("long")},
        {"audio_get_name", {Real(57)}, std::string("<undefined>")},
        {"audio_sound_length", {Real(57)}, -1.0},
        {"audio_sound_length", {Real(2)}, 0.5},
        {"audio_play_sound", {Real(57), Real(1), Real(0)}, 0.0},
        {"audio_play_sound_on", {Real(99), Real(0), Real(0), Real(1)}, -1.0},
        {"audio_emitter_get_x", {Real(emitter)}, 3.0},
        {"audio_emitter_get_z", {Real(99)}, 0.0},
        {"audio_emitter_exists", {Real(99)}, 0.0},
        {"audio_get_listener_count", {}, 1.0},
        {"audio_get_listener_mask", {}, 1.0},
        {"audio_listener_get_data", {Real(3)}, -1.0},
        {"audio_group_name", {Real(9)}, std::string("<undefined>")},
        {"audio_system", {}, 1.0},
        {"audio_system_is_available", {}, 1.0},
        {"audio_stop_sound", {Real(0)}, std::monostate{}},
        {"audio_debug", {Real(1)}, 0.0},
        {"audio_debug", {Real(0)}, 0.0},
        {"audio_free_buffer_sound", {Real(100000)}, 0.0},
        {"audio_free_play_queue", {Real(200003)}, 0.0},
        {"audio_queue_sound", {Real(200003), Real(0), Real(0), Real(0)}, -1.0},
        {"audio_destroy_stream", {Real(250000)}, -1.0},
        {"audio_destroy_stream", {Real(300004)}, -1.0},
        {"audio_create_stream", {Text("missing.ogg")}, -1.0},
        {"audio_stop_recording", {Real(3)}, -1.0},
        {"audio_get_recorder_info", {Real(5)}, -1.0},
        {"audio_start_recording", {Real(-1)}, -1.0},
        {"audio_sync_group_get_track_pos", {Real(5)}, -1.0},
        {"audio_sync_group_is_playing", {Real(5)}, 0.0},
        {"audio_play_in_sync_group", {Real(5), Real(0)}, -1.0},
        {"audio_play_in_sync_group", {Real(5), Real(57)}, -1.0},
        {"audio_start_sync_group", {Real(5)}, 0.0},
        {"audio_music_is_playing", {}, 0.0},
        {"audio_play_music", {Real(0), Real(0)}, std::monostate{}},
        {"cd_present", {}, 1.0},
        {"cd_track_length", {Real(1)}, 0.0},
        {"cd_play", {Real(1), Real(2)}, std::monostate{}},
        {"MCI_command", {Text("open")}, std::string("")},
        {"sound_isplaying", {Real(0)}, std::monostate{}},  // the legacy layer is not in use
        {"sound_play", {Real(57)}, std::monostate{}},
    };
    for (const Case& c : cases) {
        const SValue r = CallBuiltinNamed(c.name, c.args);
        if (const double* d = std::get_if<double>(&c.expected)) {
            ASSERT_EQ(r.Kind(), VALUE_REAL) << c.name;
            EXPECT_NEAR(r.real, *d, 1e-4) << c.name;
        } else if (const std::string* s = std::get_if<std::string>(&c.expected)) {
            EXPECT_EQ(TextOf(r), *s) << c.name;
        } else {
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
        }
    }
    // Bad ids must leave these lines in the log.
    for (const char* line : {"audio_destroy_stream : Invalid stream id: 250000", "audio_create_stream : could not file file 'missing.ogg'",
                             "audio_queue_buffer_sound : Invalid queue id: 200003",
                             "audio_stop_recording : recorder 3 is not currently recording",
                             "audio_play_music :: deprecated function", "audio_music_is_playing :: deprecated function",
                             "Error: cannot play uncompressed sounds in a sync group",
                             "Error: no sound exists for soundid 57"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(Logged("Sound does not exist.")) << "the legacy names are silent under the audio system";
    // The debug names replace the overlay's whole flag word.
    g_RunnerOptions.debugOutputMask = 0x03;
    CallBuiltinNamed("audio_debug", {Real(1)});
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0x10);
    CallBuiltinNamed("audio_sync_group_debug", {Real(0)});
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0x20);
    CallBuiltinNamed("audio_sync_group_debug", {Real(-1)});
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0);
    // The master gain of listener 0 is the same through both names; another listener has none.
    CallBuiltinNamed("audio_master_gain", {Real(0.25)});
    EXPECT_NEAR(CallReal("audio_get_master_gain", {Real(0)}), 0.25, 1e-6);
    CallBuiltinNamed("audio_set_master_gain", {Real(0), Real(0.5)});
    EXPECT_NEAR(CallReal("audio_get_master_gain", {Real(0)}), 0.5, 1e-6);
    // Setting listener 1 must leave listener 0's gain at 0.5.
    CallBuiltinNamed("audio_set_master_gain", {Real(1), Real(0.1)});
    EXPECT_NEAR(CallReal("audio_get_master_gain", {Real(0)}), 0.5, 1e-6);
}

// With Audio_Off set, each of the 95 audio_ names (137 minus the 23 sound_, 18 cd_ and one MCI_
// name) is called with as many zero arguments as it takes.
TEST_F(AudioBuiltins, NoAudioLeavesEveryResultUndefinedButThree) {
    Audio_Off = true;
    int count = 0;
    for (int index = firstIndex; index < g_FunctionCount; ++index) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int args = 0;
        Function_GetInfo(index, &name, &routine, &args);
        if (strncmp(name, "audio_", 6) != 0) continue;
        ++count;
        std::vector<SValue> values(size_t(args), Real(0));
        const SValue r = CallBuiltinNamed(name, values);
        const std::string n = name;
        // Only these three answer with a value while audio is off; every other audio_ name gives
        // undefined.
        if (n == "audio_system_is_available")
            EXPECT_EQ(r.ToReal(), 1) << n;
        else if (n == "audio_sound_is_playable")
            EXPECT_EQ(r.ToReal(), 0) << n;
        else if (n == "audio_stop_recording")
            EXPECT_EQ(r.ToReal(), -1) << n;
        else
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << n;
    }
    EXPECT_EQ(count, 95);
    // CD names are not audio_ names, so the loop skipped them and they still answer.
    EXPECT_EQ(CallReal("cd_present"), 1) << "the CD names do not look at the option";
}

TEST_F(AudioBuiltins, TheSystemStatusEventSaysAvailable) {
    // One status event goes onto the job list, and PostedEvents reads it back.
    Audio_PostSystemStatus();
    const std::vector<SPosted> events = PostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, ASYNC_SYSTEM_EVENT);
    EXPECT_EQ(events[0].texts.at("event_type"), "audio_system_status");
    EXPECT_EQ(events[0].texts.at("status"), "available");
}

TEST_F(AudioBuiltins, ABufferSoundPlaysTheBuffersSamplesExactly) {
    // Stereo 16-bit at the pump's rate: what the buffer holds is what is heard.
    std::vector<int16_t> samples;
    // 2000 stereo frames of two interleaved ramps, so any sample out of place or out of order
    // shows.
    for (int i = 0; i < 2000; ++i) samples.insert(samples.end(), {int16_t(i * 7 - 7000), int16_t(3000 - i * 3)});
    const int32_t buffer = SampleBuffer(samples);
    // An offset of 400 bytes skips 100 stereo frames, i.e. 200 samples; length 0 takes the
    // remaining 1900 frames. The first buffer sound gets id 100000.
    const int32_t sound = int32_t(CallReal("audio_create_buffer_sound", {Real(buffer), Real(4), Real(44100), Real(400), Real(0), Real(1)}));
    ASSERT_EQ(sound, 100000);
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 1) << "the sound plays from the buffer's memory";
    EXPECT_NEAR(CallReal("audio_sound_length", {Real(sound)}), 1900.0 / 44100.0, 1e-5) << "length 0: the rest after the offset";
    // Voice ids are above 400000.
    ASSERT_GT(CallReal("audio_play_sound", {Real(sound), Real(1), Real(0)}), 400000);
    const std::vector<int16_t> heard = Pump(2000);
    // A stereo voice is mixed at -3 dB per side: every sample, scaled, in order.
    for (size_t k = 0; k < 1900 * 2; ++k) ASSERT_NEAR(heard[k], samples[200 + k] * M_SQRT1_2, 1.0) << k;
    for (size_t k = 1900 * 2; k < heard.size(); ++k) ASSERT_EQ(heard[k], 0) << k;

    // Free: the voice stops, the buffer's user count comes down once.
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(sound)}), 1);
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);
    EXPECT_EQ(CallReal("audio_free_buffer_sound", {Real(sound)}), 0);
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);
    // The slot is reused.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 1, 500, 0, 0, 0), 100000);
    EXPECT_EQ(g_AudioBufferSounds[0]->sampleRate, 1000) << "500 Hz is clamped up";
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 1, 96000, 0, 0, 0), 100001);
    EXPECT_EQ(g_AudioBufferSounds[1]->sampleRate, 48000);
    EXPECT_EQ(g_AudioBufferSounds.size(), 16u) << "the table grows by 16";
    // The two new sounds each hold the buffer once.
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 2);
}

TEST_F(AudioBuiltins, BadBufferSoundArgumentsGiveMinusOneAndTheirLines) {
    // The bad buffer is 100 bytes; the empty one is 64 bytes never written and becomes buffer 1,
    // which the empty-buffer line names.
    g_ErrorHeadless = true;  // the script errors only log
    const int32_t buffer = SampleBuffer(std::vector<int16_t>(50, 100));  // 100 bytes
    const int32_t empty = Buffer_Create(64, BUFFER_KIND_FIXED, 1);
    struct Case {
        int32_t buffer, format, offset, length, kind;
        const char* line;
    } cases[] = {
        {buffer, 2, 0, 0, 0, "unsupported format (use buffer_u8,buffer_s16)"},
        {77, 1, 0, 0, 0, "audio_create_buffer_sound: Invalid buffer id: 77"},
        {empty, 1, 0, 0, 0, "not queueing data, buffer 1 is empty"},
        {buffer, 1, 0, 0, 3, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {buffer, 1, 90, 20, 0, "not enough data in buffer to create sound with offset 90 length 20"},
        {buffer, 1, 100, 0, 0, "not enough data in buffer to create sound with offset 100 length 0"},
        {buffer, 1, 10, -5, 0, "not enough data in buffer to create sound with offset 10 length -5"},
        {buffer, 1, 0, 2147483647, 0, "not enough data in buffer"},
        {buffer, 4, 0, 51, 0, "can't create buffer from this data - please check the parameters"},
        {buffer, 4, 0, 98, 1, "can't create buffer from this data - please check the parameters"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.format, 44100, c.offset, c.length, c.kind), -1) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    // No failed case leaves a user on the buffer or an entry in the table.
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0) << "a failed sound holds no buffer";
    for (const auto& s : g_AudioBufferSounds) EXPECT_EQ(s, nullptr);
    // A negative offset counts from 0.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 4, 44100, -8, 100, 2), 100000);
    EXPECT_NEAR(Audio_GetSoundLength(100000), 50.0 / 44100.0, 1e-6);
}

TEST_F(AudioBuiltins, AStereoSecondLastsOneSecond) {
    // 88200 samples make 176400 bytes, 44100 stereo frames: exactly 1 s at 44100 Hz.
    const int32_t buffer = SampleBuffer(std::vector<int16_t>(88200, 1));
    const int32_t sound = Audio_CreateBufferSound(buffer, 4, 44100, 0, 176400, 1);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(sound), 1.0f);
}

TEST_F(AudioBuiltins, AQueuePlaysItsBuffersInOrderWithOneEventEach) {
    // Queue ids start at 200000; creating one logs its id.
    const int32_t queue = int32_t(CallReal("audio_create_play_queue", {Real(4), Real(44100), Real(0)}));
    ASSERT_EQ(queue, 200000);
    EXPECT_TRUE(Logged("create queue 200000"));
    std::vector<int32_t> buffers;
    // Three buffers of 500 mono frames, each a different level, are queued in turn.
    for (int i = 0; i < 3; ++i) buffers.push_back(SampleBuffer(std::vector<int16_t>(500, int16_t(1000 * (i + 1)))));
    int32_t voice = -1;
    for (int32_t b : buffers) {
        const int32_t v = int32_t(CallReal("audio_queue_sound", {Real(queue), Real(b), Real(0), Real(0)}));
        ASSERT_GT(v, 400000);
        if (voice != -1) {
            EXPECT_EQ(v, voice) << "one voice per queue";
        }
        voice = v;
        // Each queued buffer is held once until it has played.
        EXPECT_EQ(Buffer_Get(b)->Users(), 1);
    }
    EXPECT_EQ(SourceState(Audio_VoiceSource(g_AudioQueues[0]->queueVoice)), AL_INITIAL) << "queuing does not start playing";
    ASSERT_GT(CallReal("audio_play_sound", {Real(queue), Real(1), Real(0)}), 0);
    // 1600 frames cover all 1500 queued frames; the Tick then delivers the playback events.
    Pump(1600);
    Tick();
    const std::vector<SPosted> events = PostedEvents();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].subtype, ASYNC_AUDIO_PLAYBACK);
        EXPECT_EQ(events[i].reals.at("queue_id"), queue);
        EXPECT_EQ(events[i].reals.at("buffer_id"), buffers[i]) << i;
        EXPECT_EQ(events[i].reals.at("queue_shutdown"), 0);
        // Once played, a buffer's sound is freed and its hold released, so no buffer sound is left
        // afterwards.
        EXPECT_EQ(Buffer_Get(buffers[i])->Users(), 0) << "a played buffer sound is freed";
    }
    for (const auto& s : g_AudioBufferSounds) EXPECT_EQ(s, nullptr);
}

TEST_F(AudioBuiltins, FreeingAQueueMidwayReportsTheRestAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 0);
    std::vector<int32_t> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(SampleBuffer(std::vector<int16_t>(500, 1000)));
        ASSERT_GT(Audio_QueueSound(queue, buffers.back(), 0, 0), 0);
    }
    Audio_PlaySimpleSound(queue, 0, 1);
    // After 700 frames the first 500-frame buffer is finished, so only it reports queue_shutdown
    // 0; freeing the queue reports the other two with 1.
    Pump(700);  // the first buffer is done, the second is playing
    Tick();
    EXPECT_EQ(CallReal("audio_free_play_queue", {Real(queue)}), 1);
    const std::vector<SPosted> events = PostedEvents();
    ASSERT_EQ(events.size(), 3u);
    const double shutdown[] = {0, 1, 1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].reals.at("buffer_id"), buffers[i]) << i;
        EXPECT_EQ(events[i].reals.at("queue_shutdown"), shutdown[i]) << i;
        EXPECT_EQ(Buffer_Get(buffers[i])->Users(), 0) << i;
    }
    // A freed queue cannot be freed again (0) or queued onto (-1).
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    EXPECT_EQ(Audio_QueueSound(queue, buffers[0], 0, 0), -1);
}

TEST_F(AudioBuiltins, AQueueWithoutAVoiceQueuesNothingAndKeepsNoSound) {
    // With four channels all taken by looping voices, the new queue has no voice to play through.
    Audio_SetChannelCount(4);
    for (int i = 0; i < 4; ++i) ASSERT_GT(Audio_PlaySimpleSound(0, 1, 100), 0);
    const int32_t queue = Audio_CreatePlayQueue(1, 22050, 0);
    const int32_t buffer = SampleBuffer(std::vector<int16_t>(100, 5));
    // The refused buffer is not held and no buffer sound is left behind.
    EXPECT_EQ(Audio_QueueSound(queue, buffer, 0, 0), -1);
    EXPECT_EQ(Buffer_Get(buffer)->Users(), 0);
    for (const auto& s : g_AudioBufferSounds) EXPECT_EQ(s, nullptr);
}

TEST_F(AudioBuiltins, StopAndShutdownGiveEveryBufferBack) {
    const int32_t queue = Audio_CreatePlayQueue(4, 44100, 1);
    const int32_t a = SampleBuffer(std::vector<int16_t>(400, 9));
    const int32_t b = SampleBuffer(std::vector<int16_t>(400, 9));
    ASSERT_GT(Audio_QueueSound(queue, a, 0, 0), 0);
    const int32_t plain = Audio_CreateBufferSound(b, 4, 44100, 0, 0, 0);
    ASSERT_GT(plain, 0);
    Audio_PlaySimpleSound(queue, 0, 1);
    // Stopping all voices ends the queue with one shutdown event and releases buffer a, but the
    // plain buffer sound still holds b until the device quits.
    Audio_StopAll(1);
    std::vector<SPosted> events = PostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("queue_shutdown"), 1);
    EXPECT_EQ(Buffer_Get(a)->Users(), 0);
    EXPECT_EQ(Buffer_Get(b)->Users(), 1);
    Sound_QuitDevice();
    EXPECT_EQ(Buffer_Get(b)->Users(), 0);
}

TEST_F(AudioBuiltins, RecordingDeliversTheInputInEvents) {
    const std::string file = (bundle / "input.raw").string();
    std::vector<int16_t> input;
    // Input file for SDL's disk driver: 24000 samples at 12000, then 24000 at -5000.
    for (int i = 0; i < 48000; ++i) input.push_back(int16_t(i < 24000 ? 12000 : -5000));
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
    ASSERT_EQ(CallReal("audio_get_recorder_count"), 1);
    const SValue info = CallBuiltinNamed("audio_get_recorder_info", {Real(0)});
    CDsMap* map = DsMap_Get(int32_t(info.ToReal()));
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->Find("name")->value.pString->text, "default");
    EXPECT_EQ(map->Find("sample_rate")->value.ToReal(), 16000);
    EXPECT_EQ(map->Find("data_format")->value.ToReal(), 4);
    // Recorder 1 does not exist; its info request gives -1 and logs a line.
    EXPECT_EQ(CallReal("audio_get_recorder_info", {Real(1)}), -1);
    EXPECT_TRUE(Logged("audio_get_recorder_info: device 1 no longer attached"));

    // Recording needs the audio system to play and record at once: a refusal stops it.
    IOS_SetAudioCategoryRequest([] { return int32_t(-50); });
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), -1);
    EXPECT_TRUE(Logged("audio_start_recording : Unable to play and record at once (error -50)"));
    IOS_SetAudioCategoryRequest(nullptr);

    const int32_t recorder = int32_t(CallReal("audio_start_recording", {Real(0)}));
    ASSERT_EQ(recorder, 0);
    // Starting a device that is already recording fails.
    EXPECT_EQ(CallReal("audio_start_recording", {Real(0)}), -1);
    EXPECT_TRUE(Logged("audio_start_recording: device 0 already recording"));
    std::vector<int16_t> heard;
    // Polls for up to 500 × 5 ms until 8000 samples have arrived, reading every recording event
    // posted since the last pass.
    for (int i = 0; i < 500 && heard.size() < 8000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Tick();
        for (HTTP_REQ_CONTEXT* job = g_pHttpHead; job; job = job->pNext) {
            int32_t m = -1;
            ASSERT_EQ(job->post(job, job->pData, &m), ASYNC_AUDIO_RECORDING);
            CDsMap* event = DsMap_Get(m);
            const int32_t id = int32_t(event->Find("buffer_id")->value.ToReal());
            const int32_t bytes = int32_t(event->Find("data_len")->value.ToReal());
            // 3200 bytes is 1600 16-bit samples, a tenth of a second at 16000 Hz.
            EXPECT_GT(bytes, 3200) << "more than a tenth of a second";
            EXPECT_EQ(event->Find("channel_index")->value.ToReal(), recorder);
            IBuffer* b = Buffer_Get(id);
            ASSERT_NE(b, nullptr);
            const int16_t* s = reinterpret_cast<const int16_t*>(b->Data());
            heard.insert(heard.end(), s, s + bytes / 2);
            DsMap_Destroy(m);
        }
        // Freeing the jobs also frees their buffers, which is why no buffer is live afterwards.
        Http_FreeAll();  // the buffers go with their events
    }
    ASSERT_GE(heard.size(), 8000u);
    // The first 7900 samples lie inside the 24000 at 12000, so all must match it.
    for (size_t k = 0; k < 7900; ++k) ASSERT_EQ(heard[k], 12000) << k;
    EXPECT_EQ(Buffer_CountLive(), 0);
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(recorder)}), 0);
    // A second stop on the same recorder gives -1.
    EXPECT_EQ(CallReal("audio_stop_recording", {Real(recorder)}), -1);
    // Restores the normal audio driver for the tests that follow.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
}

TEST_F(AudioBuiltins, AStreamPlaysFromTheSaveAreaAndIsFreedAfterDestroy) {
    WriteBundleFile("music.ogg", OggFixture("tone440_stereo"));
    const int32_t stream = int32_t(CallReal("audio_create_stream", {Text("music.ogg")}));
    // Stream ids start at 300000, and a stream's type is 1.
    ASSERT_EQ(stream, 300000);
    EXPECT_TRUE(Logged("create stream 300000"));
    EXPECT_EQ(Audio_GetType(stream), 1);
    const int32_t voice = Audio_PlaySimpleSound(stream, 0, 1);
    ASSERT_GT(voice, 0);
    WaitQueued(voice);
    const std::vector<int16_t> heard = PumpOgg(4410);
    // The 440 Hz tone at 44100 Hz has a period of about 100.2 samples.
    EXPECT_NEAR(Period(heard, 100), 44100.0 / 440.0, 0.2);
    EXPECT_EQ(CallReal("audio_destroy_stream", {Real(stream)}), 1);
    // After destroy the id still exists but resolves to no sound; the slot is freed only once its
    // voice has ended, which the loop waits for in 2 ms steps.
    EXPECT_FALSE(Audio_GetSound(stream)) << "a destroyed stream resolves to nothing";
    EXPECT_TRUE(Audio_Exists(stream));
    for (int i = 0; i < 300 && g_AudioStreams[0]; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick();
    }
    EXPECT_EQ(g_AudioStreams[0], nullptr) << "freed once nothing plays it";

    // Not an Ogg file: the open fails with its line and the voice is released.
    WriteBundleFile("fake.ogg", std::vector<uint8_t>(300, 'x'));
    const int32_t fake = Audio_CreateStream("fake.ogg");
    const int32_t v = Audio_PlaySimpleSound(fake, 0, 1);
    ASSERT_GT(v, 0);
    for (int i = 0; i < 300 && Audio_GetVoice(v); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick();
    }
    EXPECT_FALSE(Audio_GetVoice(v));
    EXPECT_TRUE(Logged("ov_open error"));
}

namespace {

class SyncGroups : public AudioBuiltins {
protected:
    // Waits until the group's source has two unplayed blocks queued (at most 1 s).
    void WaitGroupRefilled(int32_t group) {
        const int32_t source = g_OggAudio->SyncGroupSource(group);
        for (int i = 0; i < 500; ++i) {
            int32_t processed = 0, queued = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            if (queued == 2 && processed == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Pumps in steps shorter than a block, letting the group thread refill between them.
    std::vector<int16_t> PumpGroup(int32_t group, int32_t frames, int32_t step = 2048) {
        std::vector<int16_t> all;
        for (int32_t done = 0; done < frames; done += step) {
            WaitGroupRefilled(group);
            const std::vector<int16_t> part = Pump(std::min(step, frames - done));
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
};

}  // namespace

TEST_F(SyncGroups, TwoSoundsOfDifferentLengthsStayAlignedWhileLooping) {
    const int32_t group = int32_t(CallReal("audio_create_sync_group", {Real(1)}));
    // The first group is 0, and its sounds are numbered 0 and 1 in the order they are added.
    ASSERT_EQ(group, 0);
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(1)}), 0);  // 1.0 s
    EXPECT_EQ(CallReal("audio_play_in_sync_group", {Real(group), Real(2)}), 1);  // 0.5 s, wraps
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0);
    EXPECT_EQ(CallReal("audio_start_sync_group", {Real(group)}), 0);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 1);

    // 1.5 s of frames: 66150.
    const int32_t frames = 44100 * 3 / 2;
    const std::vector<int16_t> heard = PumpGroup(group, frames);
    // Both layers are the same 440 Hz tone from frame 0, so the first block
    // (both opened at their start) is aligned by construction; any later block
    // off the group's clock by a few frames would be quieter. Checked in the
    // middle of the first second, after the shorter one wraps at 0.5 s and
    // after both wrap at 1 s.
    const double first = Rms(heard, 400, 3600);
    ASSERT_GT(first, 1000);
    for (size_t from : {8820u, 26460u, 35280u, 48510u, 61740u})
        EXPECT_NEAR(Rms(heard, from, 3600) / first, 1.0, 0.02) << from;
    EXPECT_NEAR(Period(heard, 100), 44100.0 / 440.0, 0.05);
    // The position is the pumped frames over 44100 Hz, 1.5 s.
    EXPECT_NEAR(CallReal("audio_sync_group_get_track_pos", {Real(group)}), double(frames) / 44100.0, 1e-4)
        << "the position follows what was played";
    EXPECT_EQ(g_OggAudio->SyncGroupUnderruns(group), 0);

    // A second start while it plays changes nothing.
    Audio_StartSyncGroup(group);
    // The refusal is logged by the group thread, so the loop waits up to 100 × 2 ms for the line.
    for (int i = 0; i < 100 && !Logged("OggSyncThread already playing, ignoring new play request"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick();
    }
    EXPECT_TRUE(Logged("(0): OggSyncThread already playing, ignoring new play request"));
    EXPECT_NEAR(Audio_GetSyncGroupTrackPos(group), double(frames) / 44100.0, 1e-4);

    EXPECT_EQ(CallReal("audio_stop_sync_group", {Real(group)}), 0);
    EXPECT_EQ(CallReal("audio_sync_group_is_playing", {Real(group)}), 0);
    EXPECT_EQ(CallReal("audio_destroy_sync_group", {Real(group)}), 0);
    // A destroyed group answers -1, and its slot 0 goes to the next group created.
    EXPECT_EQ(CallReal("audio_sync_group_get_track_pos", {Real(group)}), -1);
    EXPECT_EQ(CallReal("audio_create_sync_group", {Real(0)}), 0) << "the freed slot is reused";
}

TEST_F(SyncGroups, SlotsLimitsAndFailedOpens) {
    const int32_t group = Audio_CreateSyncGroup(false);
    // 128 voices over four decode threads: 32 slots.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(group, 2), i);
    EXPECT_FALSE(Logged("Too many sounds added to sync group"));
    Audio_PlayInSyncGroup(group, 2);
    EXPECT_TRUE(Logged("Too many sounds added to sync group, not adding this one."));

    // An empty group does not start.
    const int32_t empty = Audio_CreateSyncGroup(true);
    Audio_StartSyncGroup(empty);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(empty));

    // A sound that cannot be opened ends its group at the next update.
    WriteBundleFile("gone.ogg", OggFixture("loop440_stereo"));
    const int32_t stream = Audio_CreateStream("gone.ogg");
    const int32_t failing = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(failing, stream), 0);
    std::filesystem::remove(bundle / "gone.ogg");
    Audio_StartSyncGroup(failing);
    for (int i = 0; i < 200 && Audio_GetSyncGroupTrackPos(failing) != -1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick();
    }
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(failing), -1);
    EXPECT_TRUE(Logged("failed to open stream file!"));
    // The failure ends only its own group; the first group still has a position.
    EXPECT_NE(Audio_GetSyncGroupTrackPos(group), -1) << "other groups go on";
}

namespace {

class LegacyBuiltins : public AudioWorld {
protected:
    // A legacy game: sound 0 is a mono WAV at volume 0.5 and slot 1 is empty. Load(true) selects
    // the legacy layer instead of the audio system.
    void SetUp() override {
        AudioWorld::SetUp();
        g_ErrorHeadless = true;
        Sound_RegisterFunctions();
        writer.AddLegacySound({.name = "hit", .fileName = "hit.wav", .volume = 0.5f, .audioIndex = 0});
        writer.AddEmptySlot("SOND");
        writer.AddAudio(ToneWav(44100, 1, 0.5));
        Load(true);
    }
};

}  // namespace

TEST_F(LegacyBuiltins, TheSoundNamesServeTheLegacyLayer) {
    CallBuiltinNamed("sound_play", {Real(0)});
    EXPECT_EQ(CallReal("sound_isplaying", {Real(0)}), 1);
    EXPECT_EQ(SourceState(SoundHardware_Source(Sound_Get(0)->handle, 0)), AL_PLAYING);
    CallBuiltinNamed("sound_volume", {Real(0), Real(0.25)});
    EXPECT_DOUBLE_EQ(Sound_Get(0)->volume, 0.25);
    CallBuiltinNamed("sound_stop", {Real(0)});
    EXPECT_EQ(CallReal("sound_isplaying", {Real(0)}), 0);
    EXPECT_FALSE(Logged("Sound does not exist."));

    // A missing sound is a runtime error, but not for sound_isplaying.
    EXPECT_EQ(CallReal("sound_isplaying", {Real(1)}), 0);
    EXPECT_FALSE(Logged("Sound does not exist."));
    for (const char* name : {"sound_play", "sound_stop", "sound_pan"}) {
        g_log.clear();
        std::vector<SValue> args(name == std::string("sound_pan") ? 2 : 1, Real(1));
        const SValue r = CallBuiltinNamed(name, args);
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << name;
        EXPECT_TRUE(Logged("Sound does not exist.")) << name;
    }
    // The audio system is not selected: its play gives -1.
    EXPECT_EQ(CallReal("audio_play_sound", {Real(0), Real(1), Real(0)}), -1);
    EXPECT_EQ(CallReal("audio_system"), 0);

    // With audio off the legacy names do nothing at all.
    Audio_Off = true;
    g_log.clear();
    EXPECT_EQ(CallBuiltinNamed("sound_isplaying", {Real(0)}).Kind(), VALUE_UNDEFINED);
    CallBuiltinNamed("sound_play", {Real(1)});
    EXPECT_FALSE(Logged("Sound does not exist."));
}

TEST_F(SyncGroups, ADestroyedStreamStaysWhileAGroupHoldsIt) {
    WriteBundleFile("layer.ogg", OggFixture("loop440_stereo"));
    const int32_t stream = Audio_CreateStream("layer.ogg");
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, stream), 0);
    Audio_StartSyncGroup(group);
    // Destroying a stream a playing group holds returns 1, but the stream stays for 20 ticks,
    // until the group itself is destroyed.
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick();
    }
    ASSERT_NE(g_AudioStreams[0], nullptr) << "the group may reopen it at its next start";
    Audio_DestroySyncGroup(group);
    Tick();
    EXPECT_EQ(g_AudioStreams[0], nullptr);
}

namespace {

// Every line the debug overlay draws, with its colour.
std::vector<std::pair<std::string, uint32_t>> s_drawn;

// Only the text callback records anything; the line callback draws nothing, and the two measuring
// callbacks give fixed answers, 8 and 10.
const SAudioDebugDraw kCaptureDraw = {
    [](uint32_t, uint32_t colour, float, float, const char* text) {
        s_drawn.emplace_back(text, colour);
        return int32_t(0);
    },
    [](uint32_t, float, float, float, float) {},
    [](const char*, int32_t) { return int32_t(8); },
    []() { return int32_t(10); },
};

}  // namespace

TEST_F(SyncGroups, TheDebugTextDescribesTheShownGroup) {
    Audio_SetDebugDraw(&kCaptureDraw);
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, 2);
    // The overlay shows only the selected group: an existing one gives the summary, queue and
    // per-channel lines, id 7 gives only the count line, and -1 draws nothing.
    Audio_SetSyncGroupDebug(group);
    Audio_DrawOggDebug();
    ASSERT_GE(s_drawn.size(), 3u);
    EXPECT_EQ(s_drawn[0].first, "Audio Sync Count 1 Debug 0, 1 channels, 0 fails");
    EXPECT_EQ(s_drawn[1].first, "0 buffers queued");
    EXPECT_EQ(s_drawn[2].first,
              "Channel 0 : short.ogg : 0 bytes 2 channels 44100 hz synclen 22050 (0)");
    EXPECT_EQ(s_drawn[2].second, 0xFF00FFFFu) << "a group not yet started";
    s_drawn.clear();
    Audio_SetSyncGroupDebug(7);
    Audio_DrawOggDebug();
    ASSERT_EQ(s_drawn.size(), 1u);
    EXPECT_EQ(s_drawn[0].first, "Audio Sync Count 1");
    s_drawn.clear();
    Audio_SetSyncGroupDebug(-1);
    Audio_DrawOggDebug();
    EXPECT_TRUE(s_drawn.empty());
    // Unsets the capture callbacks so later tests draw nothing into s_drawn.
    Audio_SetDebugDraw(nullptr);
}
