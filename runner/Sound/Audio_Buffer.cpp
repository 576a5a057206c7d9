// Sounds scripts make themselves: buffer sounds over binary buffers, play
// queues with their playback events, recording from the capture device,
// streams of Ogg files and the sync-group calls handed to the stream manager.
#include <algorithm>
#include <cstring>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_CommandLine.h"
#include "IO/iPad/LoadSave.h"
#include "IO/iPad/LoadSave_Async.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_IOS.h"
#include "Run/Run_Async.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Support/Support_DsMap.h"

namespace {

constexpr int32_t kFormatU8 = 1;
constexpr int32_t kFormatS16 = 4;
constexpr int32_t kChannelStereo = 1;
constexpr int32_t kRecordRate = 16000;
constexpr int32_t kBufferFast = 3;

struct SAudioRecorder {
    uint32_t sampleRate = kRecordRate;
    uint32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    ALCdevice* device = nullptr;
};

std::vector<std::unique_ptr<SAudioRecorder>> s_recorders;
std::vector<std::string> s_recorderNames;

int32_t ClampRate(int32_t rate) { return std::clamp(rate, 1000, 48000); }

// The first empty slot of a table, else a new one (growth slots added at once).
size_t TakeSlot(AudioTable& table, size_t growth) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return i;
    const size_t slot = table.size();
    table.resize(slot + growth);
    return slot;
}

// Reports and returns true only when OpenAL has an error pending, so callers clear stale errors
// with alGetError() before the call they want to check.
bool LogALError(const char* where) {
    const int32_t error = alGetError();
    if (error == AL_NO_ERROR) return false;
    g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, where);
    return true;
}

SAudioAsset* QueueRecord(int32_t id) {
    // Computed in 64 bits so that an id far below AUDIO_QUEUE_BASE cannot overflow before the
    // range test; out of range or a freed slot gives null.
    const int64_t slot = int64_t(id) - AUDIO_QUEUE_BASE;
    if (slot < 0 || slot >= int64_t(g_AudioQueues.size())) return nullptr;
    return g_AudioQueues[size_t(slot)].get();
}

// Unqueues one processed buffer from a queue voice's source, frees the buffer
// sound made for it and posts its playback event.
void ReportOne(int32_t source, int32_t queueId, int32_t shutdown, bool post) {
    // The source hands back the buffer name it unqueued, and the buffer sound is found by a linear
    // scan for that name. If nothing matches, buffer_id is reported as -1.
    int32_t alBuffer = 0;
    alSourceUnqueueBuffers(source, 1, &alBuffer);
    int32_t bufferIndex = -1;
    for (size_t i = 0; i < g_AudioBufferSounds.size(); ++i) {
        SAudioAsset* s = g_AudioBufferSounds[i].get();
        if (s && alBuffer > 0 && s->alBuffer == alBuffer) {
            bufferIndex = s->bufferIndex;
            Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(i));
            break;
        }
    }
    // With post false the buffer is still unqueued and its buffer sound freed, but no event is
    // sent.
    if (!post) return;
    const int32_t map = DsMap_CreateFromPairs(3, "queue_id", double(queueId), nullptr, "buffer_id", double(bufferIndex),
                                              nullptr, "queue_shutdown", double(shutdown), nullptr);
    LoadSave_PostAsyncEvent(map, ASYNC_AUDIO_PLAYBACK);
}

// Queue ids occupy the range from AUDIO_QUEUE_BASE up to AUDIO_STREAM_BASE, so a voice's soundId
// alone tells whether it plays a queue.
bool IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

}  // namespace

// ---- buffer sounds ---------------------------------------------------------------------------

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t kind) {
    if (format != kFormatU8 && format != kFormatS16) {
        Code_Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* b = Buffer_Get(buffer);
    if (!b) {
        g_pDebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    const int64_t used = b->UsedSize();
    if (used <= 0) {
        g_pDebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    if (kind < 0 || kind > 2) {
        Code_Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // A negative offset counts as 0. A length of 0 means "the rest of the buffer": with 1000 used
    // bytes and offset 200 it becomes 800.
    offset = std::max(offset, 0);
    // A negative length would reach before the offset: as short of data as a long one.
    if (length < 0 || used < int64_t(offset) + length || offset >= used) {
        g_pDebugConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                                offset, length);
        return -1;
    }
    rate = ClampRate(rate);
    if (length == 0) length = int32_t(used - offset);

    const size_t slot = TakeSlot(g_AudioBufferSounds, 16);
    // The record takes its slot before the AL buffer exists, and each failure below resets the
    // slot so it can be taken again.
    g_AudioBufferSounds[slot] = std::make_unique<SAudioAsset>();
    SAudioAsset* sound = g_AudioBufferSounds[slot].get();
    // Clears any earlier error so that LogALError blames only alGenBuffers.
    alGetError();
    int32_t alBuffer = 0;
    alGenBuffers(1, &alBuffer);
    if (LogALError("Audio_CreateBufferSound(1)") || alBuffer <= 0) {
        g_AudioBufferSounds[slot].reset();
        return -1;
    }
    const bool stereo = kind == kChannelStereo;
    // Builds the format from the standard ordering of the OpenAL format constants MONO8, MONO16,
    // STEREO8, STEREO16. For example, s16 stereo gives MONO8 + 1 + 2, which is STEREO16. Both
    // audio_mono and audio_3d give a mono format.
    const int32_t alFormat = AL_FORMAT_MONO8 + (format == kFormatS16 ? 1 : 0) + (stereo ? 2 : 0);
    alBufferData(alBuffer, alFormat, b->Data() + offset, length, rate);
    if (LogALError("Audio_CreateBufferSound(2)")) {
        alDeleteBuffers(1, &alBuffer);
        g_AudioBufferSounds[slot].reset();
        g_pDebugConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    sound->alBuffer = alBuffer;
    sound->channels = stereo ? 2 : 1;
    const int32_t bytesPerSample = format == kFormatS16 ? 2 : 1;
    // Length in seconds is bytes / (channels × bytes per sample) / rate. For example, 88200 bytes
    // of s16 stereo at 22050 Hz gives 88200 / 4 / 22050 = 1.0 s.
    sound->length = float(double(length) / double(sound->channels * bytesPerSample) / double(rate));
    sound->sampleRate = rate;
    sound->bufferIndex = buffer;
    // The AL buffer plays from the binary buffer's memory: it must stay.
    b->AddUser(1);
    // The id is the slot offset by AUDIO_BUFFER_SOUND_BASE; Audio_FreeBufferSound subtracts the
    // same base.
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

// Returns 0 for an unknown or already freed id and 1 once freed. Active voices still playing the
// sound are stopped before its AL buffer is released.
int32_t Audio_FreeBufferSound(int32_t id) {
    const int64_t slot = int64_t(id) - AUDIO_BUFFER_SOUND_BASE;
    if (slot < 0 || slot >= int64_t(g_AudioBufferSounds.size()) || !g_AudioBufferSounds[size_t(slot)]) return 0;
    for (auto& v : g_AudioVoices)
        if (v->soundId == id && v->active) Audio_VoiceStop(v.get(), true);
    // The record leaves the table first, so no path frees it twice.
    std::unique_ptr<SAudioAsset> sound = std::move(g_AudioBufferSounds[size_t(slot)]);
    // The binary buffer may have been destroyed already; its user count is then left alone. A
    // count that is already zero is reported rather than driven negative.
    if (IBuffer* b = Buffer_Get(sound->bufferIndex)) {
        if (b->Users() <= 0)
            g_pDebugConsole->Output("Decrementing buffer ref count to less than zero\n");
        else
            b->AddUser(-1);
    }
    sound->FreeBuffer();
    return 1;
}

// ---- play queues -----------------------------------------------------------------------------

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t kind) {
    if (kind < 0 || kind > 2) {
        Code_Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (format != kFormatU8 && format != kFormatS16) {
        Code_Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = TakeSlot(g_AudioQueues, 1);
    auto queue = std::make_unique<SAudioAsset>();
    // The queue record has no AL buffer of its own; the sounds queued on it each get one.
    queue->alBuffer = -1;
    queue->sampleRate = ClampRate(rate);
    queue->channels = 1;
    queue->length = 0;
    queue->queueFormat = format;
    queue->queueChannels = kind;
    queue->isPlayQueue = true;
    g_AudioQueues[slot] = std::move(queue);
    const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
    g_pDebugConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t buffer, int32_t offset, int32_t length) {
    // Returns the voice id of the queue's voice, which stays the same while that voice stays bound
    // to the queue, or -1 on any failure.
    if (Audio_Off || !Audio_NewSystem) return -1;
    SAudioAsset* queue = QueueRecord(queueId);
    if (!queue) {
        g_pDebugConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Each queued block becomes its own buffer sound with the queue's format, rate and channels.
    // It stays alive while queued and is freed by ReportOne once the source has processed it.
    const int32_t soundId =
        Audio_CreateBufferSound(buffer, queue->queueFormat, queue->sampleRate, offset, length, queue->queueChannels);
    SAudioAsset* sound = Audio_GetSound(soundId);
    // A failed creation returns -1, which the base test rejects even if Audio_GetSound(-1) were to
    // return something.
    if (soundId < AUDIO_BUFFER_SOUND_BASE || !sound) {
        g_pDebugConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    SAudioVoice* v = queue->queueVoice;
    // A voice left idle by an empty queue may have gone to another sound.
    if (!v || v->soundId != queueId) {
        v = Audio_AllocVoice(queueId, 10.0f);
        if (!v) {
            // With no voice to queue on, the buffer sound just made would never be processed or
            // freed, so it is freed here.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        v->voiceId = Audio_TakeVoiceId();
        v->soundId = queueId;
        v->gain = 1.0f;
        v->fadeEndTime = 0;
        v->listenerMask = g_AudioListenerMask;
        v->loop = false;
        v->priority = 10.0f;
        const int32_t source = Audio_VoiceSource(v);
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        alSourcef(source, AL_GAIN, queue->gain);
        alSourcef(source, AL_PITCH, queue->pitch);
        // The source is placed at the origin relative to the listener, with no distance model, so
        // the listener's position does not change the queue's volume.
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
        alSourcei(source, AL_SOURCE_DISTANCE_MODEL, 0);
        queue->queueVoice = v;
    }
    const int32_t source = Audio_VoiceSource(v);
    if (sound->alBuffer > 0) {
        alSourceQueueBuffers(source, 1, &sound->alBuffer);
        if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // Looping is turned off so that queued buffers move to the processed list and are
        // reported, instead of repeating.
        alSourcei(source, AL_LOOPING, 0);
    }
    if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return v->voiceId;
}

void Audio_QueueReportProcessed(SAudioVoice* v, int32_t queueId, int32_t shutdown) {
    // Only a queue's source holds buffers that buffer sounds lent it; an Ogg
    // voice's queued buffers belong to its decode thread.
    if (!v || !IsQueueId(v->soundId)) return;
    // A voice without a source (0) has nothing queued to report.
    const int32_t source = Audio_VoiceSource(v);
    if (source == 0) return;
    int32_t processed = 0;
    // Each processed buffer posts one playback event with the given shutdown flag: 0 from the
    // voices' reports, 1 when the queue is being freed.
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) ReportOne(source, queueId, shutdown, true);
}

int32_t Audio_FreePlayQueue(int32_t queueId) {
    SAudioAsset* queue = QueueRecord(queueId);
    if (!queue) return 0;
    SAudioVoice* v = queue->queueVoice;
    if (v && v->soundId == queueId) {
        const int32_t source = Audio_VoiceSource(v);
        // Playing and stopping at once turns every queued buffer into a processed one.
        alSourcePlay(source);
        alSourceStop(source);
        Audio_QueueReportProcessed(v, queueId, 1);
        Audio_VoiceStop(v, true);
        // Unbinding the voice makes the test in Audio_QueueSound reject it, so a later queue that
        // reuses this slot gets a fresh voice.
        v->soundId = -1;
    }
    g_AudioQueues[size_t(queueId - AUDIO_QUEUE_BASE)].reset();
    return 1;
}

// ---- recording -------------------------------------------------------------------------------

int32_t Audio_GetRecorderCount() {
    // The names are cached on each call; Audio_GetRecorderInfo and Audio_StartRecording index into
    // this cache, so the count must be taken first. For example, the list "A\0B\0\0" yields two
    // names.
    s_recorderNames.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (!list) return 0;
    // Names ended by a zero byte, the list by an empty name.
    while (*list) {
        s_recorderNames.emplace_back(list);
        list += strlen(list) + 1;
    }
    return int32_t(s_recorderNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t index) {
    const int32_t count = int32_t(s_recorderNames.size());
    if (index < 0 || index > count) {
        g_pDebugConsole->Output("audio_get_recorder_info: device %d not available\n", index);
        return -1;
    }
    if (index == count) {
        g_pDebugConsole->Output("audio_get_recorder_info: device %d no longer attached\n", index);
        return -1;
    }
    // The reported format and rate are the fixed values the recorder captures in: s16 at
    // kRecordRate.
    return DsMap_CreateFromPairs(5, "name", 0.0, s_recorderNames[size_t(index)].c_str(), "index", double(index), nullptr,
                                 "data_format", double(kFormatS16), nullptr, "sample_rate", double(kRecordRate), nullptr,
                                 "channels", 0.0, nullptr);
}

int32_t Audio_StartRecording(int32_t index) {
    const int32_t count = int32_t(s_recorderNames.size());
    if (index < 0 || index > count) {
        g_pDebugConsole->Output("audio_start_recording: device %d out of range\n", index);
        return -1;
    }
    if (index == count) {
        g_pDebugConsole->Output("audio_start_recording: device %d not available\n", index);
        return -1;
    }
    const std::string& name = s_recorderNames[size_t(index)];
    SAudioRecorder* recorder = nullptr;
    size_t slot = 0;
    // An existing recorder for the same device name is looked for, so stopped capture can restart
    // on its open device. When several match, the last one is used.
    for (size_t i = 0; i < s_recorders.size(); ++i)
        if (s_recorders[i] && s_recorders[i]->deviceName == name) {
            recorder = s_recorders[i].get();
            slot = i;
        }
    if (recorder && recorder->recording) {
        g_pDebugConsole->Output("audio_start_recording: device %d already recording\n", index);
        return -1;
    }
    if (!recorder) {
        // The platform audio session has to allow playing and recording at once before the capture
        // device is opened; a nonzero result is an error code.
        if (const int32_t error = IOS_SetPlayAndRecordCategory()) {
            g_pDebugConsole->Output("audio_start_recording : Unable to play and record at once (error %d)\n", error);
            return -1;
        }
        slot = s_recorders.size();
        for (size_t i = 0; i < s_recorders.size(); ++i)
            if (!s_recorders[i]) {
                slot = i;
                break;
            }
        // The slot is reserved before the device opens; on failure it stays null in the table and
        // is reused later.
        if (slot == s_recorders.size()) s_recorders.emplace_back();
        alGetError();
        ALCdevice* device = alcCaptureOpenDevice();
        LogALError("alcCaptureOpenDevice");
        if (!device) {
            s_recorders[slot].reset();
            g_pDebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        s_recorders[slot] = std::make_unique<SAudioRecorder>();
        recorder = s_recorders[slot].get();
        recorder->device = device;
        recorder->deviceName = name;
    }
    alcCaptureStart(recorder->device);
    LogALError("alcCaptureStart");
    recorder->recording = true;
    // The slot is the recorder id that Audio_StopRecording takes and that recording events report
    // as channel_index.
    return int32_t(slot);
}

int32_t Audio_StopRecording(int32_t slot) {
    if (slot < 0 || slot >= int32_t(s_recorders.size()) || !s_recorders[size_t(slot)] ||
        !s_recorders[size_t(slot)]->recording) {
        g_pDebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", slot);
        return -1;
    }
    SAudioRecorder* recorder = s_recorders[size_t(slot)].get();
    // Stopping closes the device and frees the slot, so recording that device again opens it anew.
    alcCaptureStop(recorder->device);
    alcCaptureCloseDevice(recorder->device);
    s_recorders[size_t(slot)].reset();
    return 0;
}

void Audio_RecorderPass() {
    for (size_t slot = 0; slot < s_recorders.size(); ++slot) {
        SAudioRecorder* recorder = s_recorders[slot].get();
        if (!recorder || !recorder->recording) continue;
        int32_t waiting = 0;
        alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &waiting);
        // Less than a tenth of a second is left for the next tick.
        if (waiting <= 0 || double(waiting) / double(recorder->sampleRate) <= 0.1) continue;
        // Capture is 16-bit mono, two bytes per sample: 3200 waiting samples fill 6400 bytes.
        const int32_t bytes = 2 * waiting;
        const int32_t id = Buffer_Create(bytes, kBufferFast, 0);
        IBuffer* b = Buffer_Get(id);
        if (!b) continue;
        alcCaptureSamples(recorder->device, reinterpret_cast<int16_t*>(b->Data()), waiting);
        // The used size never exceeds what the created buffer really holds.
        b->SetUsedSize(std::min(bytes, b->Size()));
        const int32_t map = DsMap_CreateFromPairs(3, "buffer_id", double(id), nullptr, "channel_index", double(slot),
                                                  nullptr, "data_len", double(bytes), nullptr);
        // The buffer goes with the event: a script copies what it wants to keep.
        LoadSave_PostAsyncEventBuffer(map, id, ASYNC_AUDIO_RECORDING);
    }
}

// ---- sync groups -----------------------------------------------------------------------------

int32_t Audio_CreateSyncGroup(bool looping) {
    // Each sync-group call is handed to the stream manager; without one, creation answers -1 and
    // the other calls do nothing.
    if (!g_OggAudio) return -1;
    alGetError();
    const int32_t index = g_OggAudio->CreateSyncGroup(looping);
    LogALError("Audio_CreateSyncGroup");
    return index;
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (Audio_Off || !Audio_NewSystem) return -1;
    SAudioAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        g_pDebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->IsOgg()) {
        g_pDebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_pDebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    // A streamed sound whose bundle path is not yet known has it looked up before the stream
    // manager opens the file.
    if (sound->streamed && sound->bundlePath.empty()) Audio_FindBundlePath(sound);
    if (!g_OggAudio) return -1;
    return g_OggAudio->PlaySound(-1, sound, false, 1, group, 0);
}

void Audio_DestroySyncGroup(int32_t group) {
    if (g_OggAudio) g_OggAudio->DestroySyncGroup(group);
}
void Audio_StartSyncGroup(int32_t group) {
    if (g_OggAudio) g_OggAudio->StartSyncGroup(group);
}
void Audio_StopSyncGroup(int32_t group) {
    if (g_OggAudio) g_OggAudio->StopSyncGroup(group);
}
void Audio_PauseSyncGroup(int32_t group) {
    if (g_OggAudio) g_OggAudio->PauseSyncGroup(group);
}
void Audio_ResumeSyncGroup(int32_t group) {
    if (g_OggAudio) g_OggAudio->ResumeSyncGroup(group);
}
float Audio_GetSyncGroupTrackPos(int32_t group) { return g_OggAudio ? g_OggAudio->GetSyncGroupTrackPos(group) : -1.0f; }
bool Audio_SyncGroupIsPlaying(int32_t group) {
    if (Audio_Off || !Audio_NewSystem || !g_OggAudio) return false;
    return g_OggAudio->IsSyncGroupPlaying(group);
}

void Audio_SetSyncGroupDebug(int32_t group) {
    // Group -1 clears the debug output mask; any other group sets it and is handed to the stream
    // manager as the group to debug.
    g_RunnerOptions.debugOutputMask = group == -1 ? 0 : 0x20;
    if (g_OggAudio) g_OggAudio->SetDebugSyncGroup(group);
}

void Audio_SetDebug(bool on) { g_RunnerOptions.debugOutputMask = on ? 0x10 : 0; }

void Audio_DrawOggDebug() {
    if (g_OggAudio) g_OggAudio->DrawDebug();
}

// ---- streams ---------------------------------------------------------------------------------

int32_t Audio_CreateStream(const char* name) {
    char path[2048];
    path[0] = 0;
    // A save-area file is checked before the bundle, so a saved file with the same name takes
    // precedence.
    if (name && LoadSave_SaveFileExists(name)) {
        LoadSave_MakeSavePath(path, sizeof path, name);
    } else if (name && LoadSave_BundleFileExists(name)) {
        LoadSave_MakeBundlePath(path, sizeof path, name);
    }
    if (!path[0]) {
        g_pDebugConsole->Output("audio_create_stream : could not file file '%s'\n", name ? name : "");
        return -1;
    }
    const size_t slot = TakeSlot(g_AudioStreams, 1);
    auto stream = std::make_unique<SAudioAsset>();
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->length = 0;
    stream->streamed = true;
    stream->compressed = true;
    stream->group = 0;
    // Both the file name and the bundle path hold the full path that was found, so the stream
    // manager needs no further lookup.
    stream->fileName = path;
    stream->bundlePath = path;
    g_AudioStreams[slot] = std::move(stream);
    const int32_t id = AUDIO_STREAM_BASE + int32_t(slot);
    g_pDebugConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    // Stream ids run from AUDIO_STREAM_BASE up to AUDIO_VOICE_BASE; anything else is rejected with
    // a message.
    if (id < AUDIO_STREAM_BASE || id >= AUDIO_VOICE_BASE) {
        g_pDebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = size_t(id - AUDIO_STREAM_BASE);
    // A stream already marked destroyed answers -1, just like a missing one.
    if (slot >= g_AudioStreams.size() || !g_AudioStreams[slot] || g_AudioStreams[slot]->destroyed) return -1;
    for (auto& v : g_AudioVoices)
        if (v->soundId == id && v->active) Audio_VoiceStop(v.get(), true);
    // The stream manager frees the record once no channel plays it.
    g_AudioStreams[slot]->destroyed = true;
    return 1;
}

// ---- shutdown --------------------------------------------------------------------------------

void Audio_FreeScriptSounds() {
    // Queues are freed first so that each one reports its processed buffers, with shutdown 1, and
    // frees those buffer sounds. The second loop then frees whatever buffer sounds remain.
    for (size_t slot = 0; slot < g_AudioQueues.size(); ++slot)
        if (g_AudioQueues[slot]) Audio_FreePlayQueue(AUDIO_QUEUE_BASE + int32_t(slot));
    for (size_t slot = 0; slot < g_AudioBufferSounds.size(); ++slot)
        if (g_AudioBufferSounds[slot]) Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(slot));
    for (size_t slot = 0; slot < s_recorders.size(); ++slot)
        if (s_recorders[slot] && s_recorders[slot]->recording) Audio_StopRecording(int32_t(slot));
    s_recorders.clear();
}
