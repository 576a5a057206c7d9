// Sound entries, audio groups and sound data from the archive and from group
// files; preparing sounds; the start, suspension and end of the audio system.
#include "Sound/Audio_Group.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "IO/iPad/LoadSave_Async.h"
#include "Option/Option_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Support/Support_DsMap.h"

// Slot i holds the group whose index is i. Group 0 is the archive's own group: loading and
// unloading refuse it, and the tick starts at 1.
std::vector<std::unique_ptr<SAudioGroup>> g_AudioGroups;

void Audio_ResetVoiceIds();
void Audio_ResetTick();

namespace {

// Stored by Audio_Init. The legacy suspend and resume calls do nothing while it is null.
void* s_legacyDevice = nullptr;
// Atomic, so Audio_Suspended can be read from any thread. Audio_Resume clears it with an exchange,
// so a resume without an earlier suspend does not touch the Ogg player.
std::atomic<bool> s_suspended{false};

// Nine 4-byte fields, 9 × 4 = 36: name, flags, type, file, effects, volume, pitch, group and audio
// index, in the order ReadSound reads them.
constexpr uint32_t kSondEntrySize = 36;

void LogGroupState(int32_t group, const char* text) { g_pDebugConsole->Output("Audio group %d -> %s\n", group, text); }

// An entry whose strings or fields do not fit leaves its slot empty.
std::unique_ptr<SAudioAsset> ReadSound(const SChunk& chunk, uint32_t reference, std::string* name) {
    // Entry fails when no 36-byte record fits at the reference. The fields are then read in record
    // order, so a new field must be read in its place.
    Base_Reader r(chunk, "SOND");
    if (!r.Entry(reference, kSondEntrySize)) return nullptr;
    const uint32_t nameRef = r.U32();
    const uint32_t flags = r.U32();
    r.U32();  // type
    const uint32_t fileRef = r.U32();
    r.U32();  // effects
    const float volume = r.F32();
    r.F32();  // pitch: the record's pitch is 1
    const int32_t group = r.I32();
    const int32_t audioIndex = r.I32();
    const char* soundName = r.String(nameRef);
    const char* fileName = r.String(fileRef);
    // Failed covers every read above, including both string lookups, so one bad field drops the
    // whole record.
    if (r.Failed()) return nullptr;
    auto sound = std::make_unique<SAudioAsset>();
    sound->fileName = fileName ? fileName : "";
    sound->gain = volume;
    sound->audioIndex = audioIndex;
    sound->group = group;
    // Below 100, any nonzero flag makes the sound both streamed and compressed (1 gives both; 0
    // gives a plain WAV). From 100 up, one value picks one mode: 100 streamed, 102 compressed, 103
    // decoded on load. 101 or 104 sets none of the three.
    if (flags < 100) {
        sound->streamed = sound->compressed = flags > 0;
    } else {
        sound->streamed = flags == 100;
        sound->compressed = flags == 102;
        sound->decodeOnLoad = flags == 103;
    }
    *name = soundName ? soundName : "";
    return sound;
}

// Runs on the group's own thread, started by AudioGroup_StartLoad after Audio_WAVsFrom has pointed
// the sounds into the block. Each sound of the group raises the progress once it is prepared.
// AudioGroup_Tick sees the thread stop and marks the group loaded.
void GroupLoadThread(CThread* thread) {
    auto* group = static_cast<SAudioGroup*>(thread->UserData());
    for (auto& sound : g_AudioAssets) {
        if (!sound || sound->group != group->index) continue;
        Audio_PrepareSound(sound.get(), group->index);
        group->AddLoaded();
    }
}

// Null for a negative index or one past the end, so callers need no check of their own.
SAudioGroup* GroupAt(int32_t g) {
    return g >= 0 && g < int32_t(g_AudioGroups.size()) ? g_AudioGroups[size_t(g)].get() : nullptr;
}

// The event's map carries the type "audiogroup_load" and the group's number as group_id.
void PostGroupLoaded(int32_t g) {
    const int32_t map = DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(g), nullptr);
    LoadSave_PostAsyncEvent(map, ASYNC_AUDIOGROUP_LOAD);
}

}  // namespace

// The thread is joined before the block is freed, because the thread prepares sounds whose data
// points into that block.
SAudioGroup::~SAudioGroup() {
    if (thread) thread->Join();
    if (data) VN_Free(data);
}

// Only the load thread raises loadedCount, and StartLoad resets it before starting that thread.
// progress is integer percent read by AudioGroup_GetProgress under the same mutex. For example, 3
// of 8 sounds gives 300 / 8 = 37. A group with no sounds reports 100.
void SAudioGroup::AddLoaded() {
    ++loadedCount;
    MutexLock lock(*threadMutex);
    progress = soundCount > 0 ? loadedCount * 100 / soundCount : 100;
}

// ---- chunk readers -----------------------------------------------------------------------

bool AudioGroup_Load(const SChunk& chunk) {
    g_pDebugConsole->Output("AudioGroup_Load()\n");
    // Cleared first, so a failed read leaves no groups. With no groups, Audio_WAVsFrom and
    // Audio_PrepareSound treat every sound as group 0.
    g_AudioGroups.clear();
    Base_Reader r(chunk, "AGRP");
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    std::vector<uint32_t> references(count);
    // Every reference is read before any entry. Each entry then gets its own reader, so the list
    // reader's position is not disturbed.
    for (uint32_t i = 0; i < count; ++i) references[i] = r.U32();
    for (uint32_t i = 0; i < count; ++i) {
        // Every index gets a group, even with a zero reference or an unreadable entry (it keeps an
        // empty name). That keeps vector positions equal to group numbers.
        auto group = std::make_unique<SAudioGroup>();
        group->index = int32_t(i);
        Base_Reader e(chunk, "AGRP");
        // A group entry is 4 bytes: one string reference for its name.
        if (references[i] && e.Entry(references[i], 4)) {
            const char* name = e.String(e.U32());
            if (!e.Failed()) group->SetName(name);
        }
        g_AudioGroups.push_back(std::move(group));
    }
    return true;
}

bool Audio_Load(const SChunk& chunk) {
    g_pDebugConsole->Output("Audio_Load()\n");
    Base_Reader r(chunk, "SOND");
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    std::vector<uint32_t> references(count);
    for (uint32_t i = 0; i < count; ++i) references[i] = r.U32();
    // The three tables are sized together. Slot i is sound id i, and g_AudioNamed tells an empty
    // slot from a sound whose name is empty.
    g_AudioAssets.clear();
    g_AudioAssets.resize(count);
    g_AudioNames.assign(count, std::string());
    g_AudioNamed.assign(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        // A zero reference leaves the slot null and unnamed. Audio_Exists and the name lookups
        // rely on that.
        if (!references[i]) continue;
        std::string name;
        g_AudioAssets[i] = ReadSound(chunk, references[i], &name);
        if (!g_AudioAssets[i]) continue;
        g_AudioNames[i] = name;
        g_AudioNamed[i] = true;
    }
    return true;
}

void Audio_WAVsFrom(const uint8_t* body, size_t size, const uint8_t* base, size_t fileSize, int32_t group) {
    g_pDebugConsole->Output("Audio_WAVs()\n");
    // The entries must lie inside the chunk body, which lies inside the file.
    const uint64_t bodyStart = uint64_t(body - base);
    if (bodyStart > fileSize) return;
    // The body is cut off at the end of the file. For example, fileSize 1000, bodyStart 16 and
    // size 2000 give bodyEnd 1000.
    const uint64_t bodyEnd = bodyStart + std::min<uint64_t>(size, fileSize - bodyStart);
    uint32_t count = 0;
    // The entry count is the body's first 4 bytes. A body shorter than 4 bytes leaves it at 0.
    if (bodyEnd - bodyStart >= 4) memcpy(&count, body, 4);
    // A table of count 4-byte offsets follows the count. For example, count 10 needs bodyStart +
    // 44 ≤ bodyEnd. If the table overruns, count becomes 0 and every sound of the group is left
    // without data.
    const uint64_t tableEnd = bodyStart + 4 + uint64_t(count) * 4;
    if (tableEnd > bodyEnd) count = 0;
    for (auto& sound : g_AudioAssets) {
        if (!sound) continue;
        // With no groups, every sound is forced into group 0 and only a call for group 0 fills it.
        if (g_AudioGroups.empty()) {
            sound->group = 0;
            if (group != 0) continue;
        } else if (sound->group != group) {
            continue;
        }
        // Cleared before the checks, so a sound with a bad entry ends with no data rather than a
        // pointer into an earlier block.
        sound->data = nullptr;
        sound->dataLimit = 0;
        if (sound->audioIndex < 0 || uint32_t(sound->audioIndex) >= count) continue;
        uint32_t offset = 0;
        memcpy(&offset, body + 4 + size_t(sound->audioIndex) * 4, 4);
        // The entry must start inside the body and leave room for its 4-byte length prefix.
        if (offset == 0 || offset < bodyStart || uint64_t(offset) + 4 > bodyEnd) continue;
        uint32_t length = 0;
        memcpy(&length, base + offset, 4);
        // offset + 4 ≤ bodyEnd is already known here, so the subtraction cannot underflow.
        if (length > bodyEnd - offset - 4) continue;
        // data points at the length prefix, and dataLimit counts from there to the body's end;
        // DataLength checks the prefix against it again. For example, offset 100 and bodyEnd 500
        // give dataLimit 400, so the length may be at most 396.
        sound->data = base + offset;
        sound->dataLimit = uint32_t(bodyEnd - offset);
    }
}

bool Audio_WAVs(const SChunk& chunk) {
    const SArchive& a = *chunk.archive;
    // The archive's AUDO chunk feeds group 0, with offsets measured from the start of the
    // archive's data.
    Audio_WAVsFrom(a.data + chunk.offset, chunk.length, a.data, a.size, 0);
    return true;
}

// ---- preparing ---------------------------------------------------------------------------

void Audio_Prepare() {
    if (Audio_Off || !Audio_NewSystem) return;
    for (auto& group : g_AudioGroups) {
        // Each group's list of sounds is rebuilt. The tick walks that list when it unloads the
        // group, and soundCount is the denominator of the load progress.
        group->sounds.clear();
        for (auto& sound : g_AudioAssets)
            if (sound && sound->group == group->index) group->sounds.push_back(sound.get());
        group->soundCount = group->listFill = int32_t(group->sounds.size());
    }
    // Called with group 0, so only group-0 sounds are prepared here (or every sound, when there
    // are no groups). Other groups are prepared by their load thread.
    for (auto& sound : g_AudioAssets)
        if (sound) Audio_PrepareSound(sound.get(), 0);
}

void Audio_PrepareSound(SAudioAsset* sound, int32_t group) {
    // A sound that Audio_WAVsFrom has not pointed at data is skipped. A sound from another group
    // is skipped unless there are no groups.
    if (Audio_Off || !sound || !sound->data) return;
    if (g_AudioGroups.empty())
        sound->group = 0;
    else if (sound->group != group)
        return;
    // 0 when the length prefix claims more bytes than the entry has.
    const uint32_t length = sound->DataLength();
    if (sound->streamed) {
        // An empty bundle path makes Audio_VoiceStart look the path up at the first play.
        sound->bundlePath.clear();
    } else if (sound->decodeOnLoad) {
        // The compressed fields are set before DecompressOgg, which is given the whole sound. The
        // buffer is then handed to alBufferOwnData only when one was made.
        sound->compressedData = sound->DataBytes();
        sound->compressedSize = int32_t(length);
        sound->alBuffer = DecompressOgg(sound);
        if (sound->alBuffer > 0) alBufferOwnData(sound->alBuffer);
    } else if (sound->compressed) {
        // No AL buffer is made for a compressed sound here.
        sound->compressedData = sound->DataBytes();
        sound->compressedSize = int32_t(length);
    } else {
        const int32_t buffer = ALUT_LoadWAVMemory(sound->DataBytes(), length);
        // A buffer is kept only when it is nonzero and AL reports no error. Otherwise alBuffer
        // keeps its value, and Audio_VoiceStart refuses any value below 1.
        if (buffer != 0 && alGetError() == AL_NO_ERROR) sound->alBuffer = buffer;
    }
}

// ---- groups ------------------------------------------------------------------------------

int32_t AudioGroup_StartLoad(int32_t g) {
    Audio_LogCall("group_load", g);
    // Group 0 and negative numbers are refused; AudioGroup_IsLoaded reports group 0 as always
    // loaded.
    SAudioGroup* group = g >= 1 ? GroupAt(g) : nullptr;
    // Only an unloaded group with at least one sound (soundCount comes from Audio_Prepare) can
    // start, so a second call while loading returns 0.
    if (!group || group->soundCount < 1 || group->state != AUDIOGROUP_UNLOADED) return 0;
    char name[128];
    // For example, group 3 reads "audiogroup3.dat".
    snprintf(name, sizeof name, "audiogroup%d.dat", g);
    size_t size = 0;
    uint8_t* block = LoadSave_ReadBundleFile(name, &size);
    if (!block) {
        g_pDebugConsole->Output("Failed to load %s\n", name);
        return 0;
    }
    uint32_t chunkSize = 0;
    // The size is checked before reading, so a file under 16 bytes is never read past its end.
    // Bytes 8 to 11 must read "AUDO", 12 to 15 hold the chunk size, and the body starts at 16.
    if (size >= 16) memcpy(&chunkSize, block + 12, 4);
    if (size < 16 || memcmp(block + 8, "AUDO", 4) != 0 || chunkSize == 0) {
        g_pDebugConsole->Output("Format error loading %s\n", name);
        VN_Free(block);
        return 0;
    }
    if (group->data) VN_Free(group->data);
    group->data = block;
    group->dataSize = size;
    if (group->state != AUDIOGROUP_LOADING) {
        group->state = AUDIOGROUP_LOADING;
        LogGroupState(g, "Loading...");
    }
    // The mutex is made once and kept across loads. progress is reset under it because GetProgress
    // reads it under the same lock.
    group->loadedCount = 0;
    if (!group->threadMutex) group->threadMutex = std::make_unique<Mutex>("TermMutex");
    {
        MutexLock lock(*group->threadMutex);
        group->progress = 0;
    }
    // The sounds are pointed into the new block before the thread starts, so every
    // Audio_PrepareSound on the thread finds its data.
    Audio_WAVsFrom(block + 16, chunkSize, block, size, g);
    if (!group->thread) group->thread = std::make_unique<CThread>();
    group->thread->Join();  // an earlier load's thread has ended and been joined already
    group->thread->Start(GroupLoadThread, group, "Audio group load thread");
    // The group stays LOADING; AudioGroup_Tick notices when the thread ends.
    return 1;
}

int32_t AudioGroup_Unload(int32_t g) {
    Audio_LogCall("group_unload", g);
    SAudioGroup* group = g >= 1 ? GroupAt(g) : nullptr;
    // Only a loaded group can unload. Its voices are faded rather than cut, and the tick frees the
    // block once none of them is left.
    if (!group || group->state != AUDIOGROUP_LOADED) return 0;
    group->state = AUDIOGROUP_UNLOADING;
    LogGroupState(g, "Unloading...");
    AudioGroup_StopAll(g);
    return 1;
}

bool AudioGroup_IsLoaded(int32_t g) {
    // Group 0 is always loaded; numbers outside the list are not.
    if (g == 0) return true;
    SAudioGroup* group = GroupAt(g);
    return group && group->state == AUDIOGROUP_LOADED;
}

double AudioGroup_GetProgress(int32_t g) {
    // Group 0 and loaded groups report 100. Unknown, unloaded and unloading groups report 0.
    if (g == 0) return 100;
    SAudioGroup* group = GroupAt(g);
    if (!group) return 0;
    if (group->state == AUDIOGROUP_LOADED) return 100;
    if (group->state == AUDIOGROUP_LOADING && group->threadMutex) {
        MutexLock lock(*group->threadMutex);
        return group->progress;
    }
    return 0;
}

const char* AudioGroup_GetName(int32_t g) {
    SAudioGroup* group = GroupAt(g);
    return group ? group->name.c_str() : "<undefined>";
}

void AudioGroup_StopAll(int32_t g) {
    if (Audio_Off || !Audio_NewSystem) return;
    for (auto& v : g_AudioVoices) {
        // Inactive voices and voices already fading are skipped. The rest get a fading stop, not
        // an immediate one.
        if (!v->active || v->stopCountdown != 0) continue;
        SAudioAsset* sound = Audio_GetSound(v->soundId);
        if (sound && sound->group == g) Audio_VoiceStop(v.get(), false);
    }
}

bool AudioGroup_IsIdle(int32_t g) {
    for (auto& v : g_AudioVoices) {
        // Voices whose sound id lies outside the asset table (queues, streams, buffer sounds)
        // never count. A fading voice is still active, so a group stays busy until its fades end.
        if (!v->active || v->soundId < 0 || v->soundId >= int32_t(g_AudioAssets.size())) continue;
        SAudioAsset* sound = g_AudioAssets[size_t(v->soundId)].get();
        if (sound && sound->group == g) return false;
    }
    return true;
}

namespace {
// Set by AudioGroup_SetFrameExact and read only by AudioGroup_Tick.
bool s_frameExact = false;
}  // namespace

void AudioGroup_SetFrameExact(bool on) { s_frameExact = on; }

void AudioGroup_Tick() {
    for (int32_t g = 1; g < int32_t(g_AudioGroups.size()); ++g) {
        SAudioGroup* group = g_AudioGroups[size_t(g)].get();
        // Join blocks until the load thread ends, so the check below finds it stopped within this
        // tick.
        if (s_frameExact && group->state == AUDIOGROUP_LOADING && group->thread) group->thread->Join();
        // The state is LOADED before the event is posted. Join reclaims the ended thread before a
        // later load starts it again.
        if (group->state == AUDIOGROUP_LOADING && group->thread && !group->thread->IsRunning()) {
            group->state = AUDIOGROUP_LOADED;
            LogGroupState(g, "Loaded");
            group->thread->Join();
            PostGroupLoaded(g);
        } else if (group->state == AUDIOGROUP_UNLOADING && AudioGroup_IsIdle(g)) {
            // The records point into the block: nothing may read it once it is gone.
            for (SAudioAsset* sound : group->sounds) {
                // Buffers are deleted and both pointers into the block cleared for every sound of
                // the group before the block itself is freed.
                sound->FreeBuffer();
                sound->data = nullptr;
                sound->dataLimit = 0;
                sound->compressedData = nullptr;
                sound->compressedSize = 0;
            }
            VN_Free(group->data);
            group->data = nullptr;
            group->dataSize = 0;
            group->state = AUDIOGROUP_UNLOADED;
            LogGroupState(g, "Unloaded");
        }
    }
}

// ---- names -------------------------------------------------------------------------------

const char* Audio_GetName(int32_t id) {
    if (!Audio_NewSystem) return "<undefined>";
    // A voice id is turned into its sound's id. A voice that is fading or gone gives
    // "<undefined>".
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        if (!v) return "<undefined>";
        id = v->soundId;
    }
    if (id < 0 || id >= int32_t(g_AudioNames.size()) || !g_AudioNamed[size_t(id)]) return "<undefined>";
    return g_AudioNames[size_t(id)].c_str();
}

// The whole list is scanned and the last match kept, so a name used twice finds the higher index.
// Null or unknown names give -1.
int32_t Audio_Find(const char* name) {
    int32_t found = -1;
    if (!name) return found;
    for (size_t i = 0; i < g_AudioNames.size(); ++i)
        if (g_AudioNamed[i] && g_AudioNames[i] == name) found = int32_t(i);
    return found;
}

// Counts every slot, empty ones included.
int32_t Audio_GetAssetCount() { return int32_t(g_AudioNames.size()); }

const char* Audio_GetAssetName(int32_t index) {
    // Returns null, not "<undefined>", for an empty or out-of-range slot.
    if (index < 0 || index >= int32_t(g_AudioNames.size()) || !g_AudioNamed[size_t(index)]) return nullptr;
    return g_AudioNames[size_t(index)].c_str();
}

bool Audio_IsNewSystem() { return Audio_NewSystem; }

// ---- life --------------------------------------------------------------------------------

void Audio_StaticInit() {
    g_AudioAssets.clear();
    g_AudioNames.clear();
    g_AudioNamed.clear();
    g_AudioBufferSounds.clear();
    g_AudioQueues.clear();
    g_AudioStreams.clear();
    g_AudioGroups.clear();
    g_AudioVoices.clear();
    g_AudioEmitters.clear();
    // Voice numbering starts again, so ids handed out before a restart can match new voices.
    Audio_ResetVoiceIds();
    g_AudioListenerMask = 1;
    // The same defaults as the initializers in Audio_Main.cpp: 128 channels and one voice fewer.
    g_AudioChannelCount = 128;
    g_AudioVoiceLimit = 127;
}

void Audio_Init(void* legacyDevice) {
    s_legacyDevice = legacyDevice;
    if (Audio_Off) {
        // With audio off, the new system is always off, so every guarded call returns at once.
        Audio_NewSystem = false;
        return;
    }
    Audio_NewSystem = g_Options.newAudio;
    if (!Audio_NewSystem) return;
    if (!g_AudioListener) g_AudioListener = std::make_unique<SAudioListener>();
    // One source per voice; with the defaults that is 127 + 1 = 128. Audio_CreateSources sets the
    // channel count and voice limit again.
    Audio_CreateSources(g_AudioVoiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    SAudioListener& l = *g_AudioListener;
    // The listener sits at the origin, looking along +z with +y up.
    l.x = l.y = l.z = 0;
    l.lookX = 0, l.lookY = 0, l.lookZ = 1;
    l.upX = 0, l.upY = 1, l.upZ = 0;
    Audio_CheckALError("Audio_Init");
}

bool Audio_Suspended() { return s_suspended.load(); }

void Audio_Suspend() {
    g_pDebugConsole->Output("Suspending Audio...\n");
    s_suspended = true;
    if (g_OggAudio) g_OggAudio->Suspend();
    g_pDebugConsole->Output("Audio Suspended\n");
}

void Audio_Resume() {
    // Does nothing unless a suspend came first.
    if (!s_suspended.exchange(false)) return;
    if (g_OggAudio) g_OggAudio->Resume();
}

void SoundHardware_PauseMusic();
void SoundHardware_ResumeMusic();

void Audio_SuspendLegacy() {
    // Only the legacy path with a device passed to Audio_Init pauses music.
    if (Audio_Off || Audio_NewSystem || !s_legacyDevice) return;
    SoundHardware_PauseMusic();
}

void Audio_ResumeLegacy() {
    if (Audio_Off || Audio_NewSystem || !s_legacyDevice) return;
    SoundHardware_ResumeMusic();
}

void Audio_Shutdown() {
    Audio_FreeScriptSounds();
    // Voices are stopped at once, not faded, because their sources are deleted below.
    if (!Audio_Off) Audio_StopAll(1);
    if (g_OggAudio) g_OggAudio->Shutdown();
    g_OggAudio.reset();
    // Destroying the groups joins any load thread and frees each group's block.
    g_AudioGroups.clear();
    // Emitters drop their voice lists and voices drop their emitters before g_AudioVoices is
    // destroyed, so neither holds a pointer to a freed voice.
    for (auto& e : g_AudioEmitters)
        if (e) e->voices.clear();
    // Buffers are detached from every source before the sources and, further down, the buffers are
    // deleted. OpenAL does not delete a buffer still attached to a source.
    for (int32_t source : g_AudioSources) alSourcei(source, AL_BUFFER, 0);
    if (!g_AudioSources.empty()) alDeleteSources(int32_t(g_AudioSources.size()), g_AudioSources.data());
    g_AudioSources.clear();
    for (auto& sound : g_AudioAssets)
        if (sound) sound->FreeBuffer();
    g_AudioAssets.clear();
    for (auto& v : g_AudioVoices) v->emitter = nullptr;
    g_AudioVoices.clear();
    g_AudioNames.clear();
    g_AudioNamed.clear();
    g_AudioBufferSounds.clear();
    g_AudioQueues.clear();
    g_AudioStreams.clear();
    Audio_ResetTick();
    s_suspended = false;
}
