// Sound ids, the voice list over the AL sources, the three play paths,
// stopping, pausing and the state queries.
#include "Sound/Audio_Main.h"

#include <algorithm>
#include <cstring>

#include "Platform/DebugConsole.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/AL_Debug.h"

bool Audio_Off = false;
bool Audio_NewSystem = false;

// Sound ids 0 to size − 1 index this table directly. The buffer-sound, queue and stream tables are
// reached by subtracting their bases in Audio_GetSound.
AudioTable g_AudioAssets;
std::vector<std::string> g_AudioNames;
// True where a slot holds a named sound. An empty slot and a sound with an empty name are kept
// apart.
std::vector<bool> g_AudioNamed;
AudioTable g_AudioBufferSounds;
AudioTable g_AudioQueues;
AudioTable g_AudioStreams;
// Voice i owns g_AudioSources[i]. Audio_AllocVoice only adds voices while sources remain.
std::vector<std::unique_ptr<SAudioVoice>> g_AudioVoices;
std::vector<int32_t> g_AudioSources;
int32_t g_AudioChannelCount = 128;
int32_t g_AudioVoiceLimit = 127;
uint32_t g_AudioListenerMask = 1;

namespace {

// Ids start above AUDIO_VOICE_BASE and only grow until Audio_ResetVoiceIds. A reused voice gets a
// new id, so an old id stops finding it.
int32_t s_nextVoiceId = AUDIO_VOICE_BASE + 1;
AudioCallLog s_callLog = nullptr;
constexpr float kPlainMaxDistance = 100000.0f;
// A fading voice drops to this priority, so Audio_AllocVoice steals it before any live voice.
constexpr float kStopPriority = -1e9f;

// The subtraction is done in 64 bits, so subtracting a base from any 32-bit id cannot overflow.
// inRange is true even for an empty slot, which tells Audio_GetSound to stop searching.
SAudioAsset* Slot(AudioTable& table, int64_t index, bool* inRange) {
    *inRange = index >= 0 && index < int64_t(table.size());
    return *inRange ? table[size_t(index)].get() : nullptr;
}

bool IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

void Detach(SAudioVoice* v) {
    if (v->emitter) v->emitter->RemoveVoice(v);
    v->emitter = nullptr;
}

int32_t SourceState(int32_t source) {
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Logs a pending AL error with a text that takes the error as its one argument.
void CheckWith(const char* format, int32_t value) {
    if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output(format, value);
}
void Check(const char* text) {
    if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output("%s", text);
}

void CommonSetUp(SAudioVoice* v, int32_t soundId, int32_t loop, float priority) {
    // A fresh voice id on every play. Audio_GetVoice compares it, so ids of earlier plays on this
    // voice no longer match.
    v->voiceId = s_nextVoiceId++;
    v->soundId = soundId;
    v->loop = loop > 0;
    v->priority = priority;
    v->gain = 1.0f;
    v->pitch = 1.0f;
    v->fadeEndTime = 0;
}

const char* SoundNameForLog(int32_t id) {
    if (id >= 0 && id < int32_t(g_AudioNames.size()) && g_AudioNamed[size_t(id)]) return g_AudioNames[size_t(id)].c_str();
    return "<undefined>";
}

// A voice whose start failed never sounds: it gives its place back at once,
// unless it is an Ogg voice whose channel is still closing (the tick releases it).
int32_t StartOrRelease(SAudioAsset* sound, SAudioVoice* v) {
    if (Audio_VoiceStart(sound, v)) return v->voiceId;
    if (!(v->active && v->ogg && v->stopPending)) {
        v->active = false;
        v->stopCountdown = 0;
        Detach(v);
    }
    return -1;
}

bool VoiceInUse(int32_t index) {
    return index >= 0 && index < int32_t(g_AudioVoices.size()) && g_AudioVoices[size_t(index)]->active;
}

}  // namespace

uint32_t SAudioAsset::DataLength() const {
    // The entry's first 4 bytes give its length, and 0 is returned when that exceeds the bytes
    // after the prefix. For example, dataLimit 400 allows at most 396.
    if (!data || dataLimit < 4) return 0;
    uint32_t length = 0;
    memcpy(&length, data, 4);
    return length <= dataLimit - 4 ? length : 0;
}

void SAudioAsset::FreeBuffer() {
    if (alBuffer > 0 && alIsBuffer(alBuffer)) alDeleteBuffers(1, &alBuffer);
    // -1 marks "no buffer", which every check of alBuffer > 0 or < 1 treats as such.
    alBuffer = -1;
}

int32_t Audio_NextVoiceId() { return s_nextVoiceId; }
int32_t Audio_TakeVoiceId() { return s_nextVoiceId++; }

void Audio_SetCallLog(AudioCallLog log) { s_callLog = log; }

void Audio_LogCall(const char* call, int32_t id, double a, double b) {
    // Does nothing until a log is set with Audio_SetCallLog.
    if (s_callLog) s_callLog(call, id, a, b);
}

void Audio_ResetVoiceIds() { s_nextVoiceId = AUDIO_VOICE_BASE + 1; }

SAudioAsset* Audio_GetSound(int32_t id) {
    bool in = false;
    // Asset ids are tried first, then buffer sounds, queues and streams by their bases. A stream
    // marked destroyed gives null.
    if (id >= 0 && id < int32_t(g_AudioAssets.size())) return g_AudioAssets[size_t(id)].get();
    SAudioAsset* s = Slot(g_AudioBufferSounds, int64_t(id) - AUDIO_BUFFER_SOUND_BASE, &in);
    if (in) return s;
    s = Slot(g_AudioQueues, int64_t(id) - AUDIO_QUEUE_BASE, &in);
    if (in) return s;
    s = Slot(g_AudioStreams, int64_t(id) - AUDIO_STREAM_BASE, &in);
    if (in) return s && !s->destroyed ? s : nullptr;
    return nullptr;
}

SAudioVoice* Audio_GetVoice(int32_t voiceId) {
    for (auto& v : g_AudioVoices)
        if (v->active && v->stopCountdown == 0 && v->voiceId == voiceId) return v.get();
    return nullptr;
}

int32_t Audio_VoiceSource(const SAudioVoice* v) {
    // An out-of-range index gives source 0, which names no AL source.
    if (!v || v->sourceIndex < 0 || v->sourceIndex >= int32_t(g_AudioSources.size())) return 0;
    return g_AudioSources[size_t(v->sourceIndex)];
}

SAudioVoice* Audio_AllocVoice(int32_t soundId, float priority) {
    if (Audio_Off) return nullptr;
    SAudioAsset* sound = Audio_GetSound(soundId);
    if (!sound) return nullptr;
    const bool ogg = sound->IsOgg();
    // A play queue reuses its existing voice (one that is not fading) instead of taking another.
    if (sound->isPlayQueue)
        for (auto& v : g_AudioVoices)
            if (v->stopCountdown == 0 && v->soundId == soundId) return v.get();

    // The first voice that is free, has finished, or is a closed Ogg voice.
    // The states of a scan are read under one hold of the mixer's lock rather
    // than one lock turn a source; what the found voice needs is done after.
    enum { kFree, kFinished, kClosed } found = kFree;
    SAudioVoice* chosen = nullptr;
    {
        CALContextHold hold;
        for (auto& vp : g_AudioVoices) {
            SAudioVoice* v = vp.get();
            const int32_t source = Audio_VoiceSource(v);
            // A queue voice whose source still has buffers queued is never reused.
            if (IsQueueId(v->soundId)) {
                int32_t queued = 0;
                hold.GetSourcei(source, AL_BUFFERS_QUEUED, &queued);
                if (queued > 0) continue;
            }
            if (!v->active) {
                chosen = v;
                found = kFree;
                break;
            }
            if (!v->ogg) {
                const int32_t state = hold.SourceState(source);
                if (state == AL_INITIAL || state == AL_STOPPED) {
                    chosen = v;
                    found = kFinished;
                    break;
                }
            } else if (ogg && v->stopPending && v->stopCountdown == 0) {
                chosen = v;
                found = kClosed;
                break;
            }
        }
    }
    if (chosen) {
        // A finished plain voice is cleared here: a queue hears that its buffer was processed, and
        // the source's buffer is detached. A free voice is returned as it is.
        if (found == kFinished) {
            chosen->active = false;
            chosen->stopCountdown = 0;
            chosen->stopPending = false;
            Detach(chosen);
            Audio_QueueReportProcessed(chosen, chosen->soundId, 1);
            alSourcei(Audio_VoiceSource(chosen), AL_BUFFER, 0);
        } else if (found == kClosed) {
            Detach(chosen);
        }
        return chosen;
    }

    // Voice i owns source i: no more voices than sources.
    const size_t limit = std::min(size_t(std::max(g_AudioChannelCount, 0)), g_AudioSources.size());
    if (g_AudioVoices.size() < limit) {
        auto v = std::make_unique<SAudioVoice>();
        // The new voice takes the next source, keeping voice i on source i.
        v->sourceIndex = int32_t(g_AudioVoices.size());
        v->listenerMask = g_AudioListenerMask;
        g_AudioVoices.push_back(std::move(v));
        return g_AudioVoices.back().get();
    }

    SAudioVoice* lowest = nullptr;
    for (auto& v : g_AudioVoices) {
        if (!ogg && v->ogg) continue;
        // The strictly lowest priority below the requested one wins, the first found on ties. An
        // Ogg voice is stolen only for an Ogg sound. With no lower voice, the play fails.
        if (v->priority < priority && (!lowest || v->priority < lowest->priority)) lowest = v.get();
    }
    if (!lowest) return nullptr;
    // The stolen voice is stopped at once, so its source is free for the new play.
    Audio_VoiceStop(lowest, true);
    return lowest;
}

int32_t Audio_VoiceStart(SAudioAsset* sound, SAudioVoice* v) {
    if (Audio_Off || !sound || !v) return 0;
    const int32_t source = Audio_VoiceSource(v);
    // A play queue's buffers are queued on the source elsewhere; here its source is only started.
    if (sound->isPlayQueue) {
        alSourcePlay(source);
    } else {
        // The bundle path is looked up at the first play of a streamed sound and kept.
        if (sound->streamed && sound->bundlePath.empty()) Audio_FindBundlePath(sound);
        if (sound->IsOgg()) {
            if (!g_OggAudio ||
                g_OggAudio->PlaySound(v->sourceIndex, sound, v->loop, v->listenerMask, -1, sound->startPosition) == -1) {
                Detach(v);
                return 0;
            }
        } else {
            // A sound whose WAV never became a buffer (alBuffer −1) cannot play.
            if (sound->alBuffer < 1) {
                Detach(v);
                return 0;
            }
            // The buffer, the settings and the start in one turn of the mixer's
            // lock (naming the buffer may take the allocator's lock, which is
            // never held while waiting for the mixer's).
            CALContextHold hold;
            alSourcei(source, AL_BUFFER, sound->alBuffer);
            alBufferName(sound->alBuffer, sound->fileName.c_str());
            Check("Error setting sample buffer\n");
            alSourcei(source, AL_LOOPING, v->loop ? 1 : 0);
            if (sound->startPosition > 0) {
                alSourcef(source, AL_SEC_OFFSET, sound->startPosition);
                const int32_t error = alGetError();
                if (error != AL_NO_ERROR)
                    g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, "set track position offset failed");
            }
            // The listener mask is set before play, so the source starts with the voice's own
            // mask.
            alSetListenerMask(v->listenerMask);
            alSourcePlay(source);
            // Playing from the start rewinds the source: the start position follows the play.
            if (sound->startPosition > 0) alSourcef(source, AL_SEC_OFFSET, sound->startPosition);
        }
    }
    // These flags change only after a start that succeeded.
    v->stopPending = false;
    v->ogg = sound->IsOgg();
    v->active = true;
    return 1;
}

void Audio_VoiceStop(SAudioVoice* v, bool immediate) {
    if (Audio_Off || !v) return;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    const bool queueBound = sound && sound->isPlayQueue && sound->queueVoice == v;
    // An inactive voice is ignored unless it is the voice bound to a play queue.
    if (!v->active && !queueBound) return;
    const int32_t source = Audio_VoiceSource(v);
    if (immediate) {
        v->stopPending = true;
        // An Ogg voice only asks the player to stop; it stays active with stopPending until its
        // channel has closed.
        if (sound && sound->IsOgg()) {
            if (g_OggAudio) g_OggAudio->StopSound(v->sourceIndex);
            return;
        }
        alSourceStop(source);
        const int32_t error = alGetError();
        if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error stopping sound %d error code %d\n", v->soundId, error);
        v->active = false;
        v->stopCountdown = 0;
        v->stopPending = false;
        Detach(v);
        Audio_QueueReportProcessed(v, v->soundId, 1);
        // Detaching the buffer after the processed report lets the sound's buffer be deleted
        // later.
        alSourcei(source, AL_BUFFER, 0);
    } else if (v->stopCountdown == 0) {
        // A second fading stop does nothing while the countdown runs. The gain goes to 0 at once,
        // and the priority drops so the voice is the first stolen.
        v->stopCountdown = 1;
        v->gain = 0;
        v->priority = kStopPriority;
        alSourcef(source, AL_GAIN, 0);
    }
}

void Audio_VoiceRelease(SAudioVoice* v) {
    if (!v) return;
    v->active = false;
    v->stopCountdown = 0;
    v->stopPending = false;
    Detach(v);
    Audio_QueueReportProcessed(v, v->soundId, 1);
    alSourcei(Audio_VoiceSource(v), AL_BUFFER, 0);
}

bool Audio_VoiceIsPlaying(const SAudioVoice* v) {
    if (!v || !v->active) return false;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    if (!sound) return false;
    // An active Ogg voice counts as playing without asking the player. A paused AL source counts
    // as playing too.
    if (sound->IsOgg()) return true;
    const int32_t state = SourceState(Audio_VoiceSource(v));
    return state == AL_PLAYING || state == AL_PAUSED;
}

// ---- play paths --------------------------------------------------------------------------

// The sound a play names, when it can play; null, with the log line, when no
// sound has the id or its audio group is not loaded (which *groupNotLoaded tells).
static SAudioAsset* PlayableSound(int32_t soundId, bool* groupNotLoaded) {
    SAudioAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        g_pDebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_pDebugConsole->Output("%s: Audio Group %d is not loaded\n", SoundNameForLog(soundId), sound->group);
        if (groupNotLoaded) *groupNotLoaded = true;
        return nullptr;
    }
    return sound;
}

// -1 when audio is off, the group is not loaded, no voice is free or the queue is already playing;
// 0 when no sound has the id. Otherwise the voice id, or -1 when the start fails.
static int32_t Audio_PlaySimpleSoundCore(int32_t soundId, int32_t loop, double priority) {
    if (Audio_Off || !Audio_NewSystem) return -1;
    bool groupNotLoaded = false;
    SAudioAsset* sound = PlayableSound(soundId, &groupNotLoaded);
    if (!sound) return groupNotLoaded ? -1 : 0;
    const float p = float(priority);
    SAudioVoice* v = Audio_AllocVoice(soundId, p);
    if (!v) return -1;
    const int32_t source = Audio_VoiceSource(v);
    // For a queue, AllocVoice gave back the queue's own voice, so a source already playing means
    // the queue is running.
    if (sound->isPlayQueue && SourceState(source) == AL_PLAYING) return -1;
    CheckWith("Error before playing sample %d\n", soundId);
    CommonSetUp(v, soundId, loop, p);
    v->listenerMask = g_AudioListenerMask;
    {
        // The source's settings in one turn of the mixer's lock.
        CALContextHold hold;
        // Relative to the listener at the origin, so the sound plays unpositioned.
        alSourcef(source, AL_MAX_DISTANCE, kPlainMaxDistance);
        alSourcef(source, AL_GAIN, sound->gain);
        alSourcef(source, AL_PITCH, sound->pitch);
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
    }
    const int32_t result = StartOrRelease(sound, v);
    CheckWith("Error playing simple sound %d\n", soundId);
    return result;
}

static int32_t Audio_PlaySoundAtCore(int32_t soundId, int32_t loop, float x, float y, float z, float falloffRef,
                                     float falloffMax, float falloffFactor, double priority) {
    if (Audio_Off || !Audio_NewSystem) return -1;
    SAudioAsset* sound = PlayableSound(soundId, nullptr);
    // Here an unloaded group also gives 0, since no flag is passed.
    if (!sound) return 0;
    const float p = float(priority);
    SAudioVoice* v = Audio_AllocVoice(soundId, p);
    if (!v) return -1;
    const int32_t source = Audio_VoiceSource(v);
    CommonSetUp(v, soundId, loop, p);
    v->listenerMask = g_AudioListenerMask;
    Check("Error prior to playing sample\n");
    {
        // The source's settings in one turn of the mixer's lock.
        CALContextHold hold;
        alSourcei(source, AL_SOURCE_RELATIVE, 0);
        alSourcef(source, AL_GAIN, sound->gain);
        alSourcef(source, AL_PITCH, sound->pitch);
        Check("Error setting sample buffer\n");
        alSourcef(source, AL_MAX_DISTANCE, falloffMax);
        alSourcei(source, AL_SOURCE_DISTANCE_MODEL, Audio_FalloffDistanceModel(g_AudioFalloffModel));
        Check("Error playing sample\n");
        alSourcef(source, AL_REFERENCE_DISTANCE, falloffRef);
        alSourcef(source, AL_ROLLOFF_FACTOR, falloffFactor);
        alSource3f(source, AL_POSITION, x, y, z);
        alSource3f(source, AL_VELOCITY, 0, 0, 0);
        Check("Error updating sample position\n");
    }
    return StartOrRelease(sound, v);
}

static int32_t Audio_PlaySoundCore(int32_t emitterIndex, int32_t soundId, int32_t loop, double priority) {
    if (Audio_Off || !Audio_NewSystem) return -1;
    CheckWith("Error prior to playing sample 2 %d\n", soundId);
    if (emitterIndex < 0 || emitterIndex >= int32_t(g_AudioEmitters.size())) return -1;
    SAudioEmitter* emitter = g_AudioEmitters[size_t(emitterIndex)].get();
    if (!emitter || !emitter->active) {
        g_pDebugConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    SAudioAsset* sound = PlayableSound(soundId, nullptr);
    if (!sound) return 0;
    const float p = float(priority);
    SAudioVoice* v = Audio_AllocVoice(soundId, p);
    if (!v) return -1;
    const int32_t source = Audio_VoiceSource(v);
    CommonSetUp(v, soundId, loop, p);
    // The voice joins the emitter before the start. StartOrRelease detaches it again if the start
    // fails.
    emitter->AddVoice(v);
    CheckWith("Error prior to playing sample %d\n", soundId);
    {
        // The source's settings in one turn of the mixer's lock.
        CALContextHold hold;
        alSourcei(source, AL_SOURCE_RELATIVE, 0);
        alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMax);
        alSourcei(source, AL_SOURCE_DISTANCE_MODEL, Audio_FalloffDistanceModel(g_AudioFalloffModel));
        // Emitter and sound gains multiply, as pitches do; for example, 0.5 × 0.8 = 0.4.
        alSourcef(source, AL_GAIN, emitter->gain * sound->gain);
        alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
        alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffRef);
        alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
        alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
        alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
    }
    const int32_t result = StartOrRelease(sound, v);
    CheckWith("Error playing sample %d\n", soundId);
    return result;
}

int32_t Audio_PlaySimpleSound(int32_t soundId, int32_t loop, double priority) {
    const int32_t voice = Audio_PlaySimpleSoundCore(soundId, loop, priority);
    // The call log gets the returned voice id or failure code as its second value.
    Audio_LogCall("play", soundId, loop, voice);
    return voice;
}

int32_t Audio_PlaySoundAt(int32_t soundId, int32_t loop, float x, float y, float z, float falloffRef,
                          float falloffMax, float falloffFactor, double priority) {
    const int32_t voice =
        Audio_PlaySoundAtCore(soundId, loop, x, y, z, falloffRef, falloffMax, falloffFactor, priority);
    Audio_LogCall("play", soundId, loop, voice);
    return voice;
}

int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, int32_t loop, double priority) {
    const int32_t voice = Audio_PlaySoundCore(emitterIndex, soundId, loop, priority);
    Audio_LogCall("play", soundId, loop, voice);
    return voice;
}

// ---- stop, pause, resume ------------------------------------------------------------------

void Audio_StopSound(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return;
    Audio_LogCall("stop", id);
    // A voice id fades that voice only. A sound id fades every voice of the sound that is not
    // already stopping.
    if (id >= AUDIO_VOICE_BASE) {
        Audio_VoiceStop(Audio_GetVoice(id), false);
        return;
    }
    for (auto& vp : g_AudioVoices) {
        SAudioVoice* v = vp.get();
        if (v->soundId != id || v->stopPending || v->stopCountdown != 0) continue;
        SAudioAsset* sound = Audio_GetSound(id);
        const bool queueBound = sound && sound->isPlayQueue && sound->queueVoice == v;
        if (v->active || queueBound) Audio_VoiceStop(v, false);
    }
}

void Audio_StopAll(int immediate) {
    // Reaches every voice, inactive ones included; Audio_VoiceStop skips those not playing unless
    // queue-bound.
    for (auto& v : g_AudioVoices) Audio_VoiceStop(v.get(), immediate != 0);
}

namespace {

void VoicePause(SAudioVoice* v) {
    if (!v || !v->active) return;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    if (!sound) return;
    if (sound->IsOgg()) {
        if (g_OggAudio) g_OggAudio->PauseSound(v->sourceIndex);
        return;
    }
    const int32_t source = Audio_VoiceSource(v);
    // Only a playing source is paused and only a paused one resumed, so repeated calls change
    // nothing.
    if (SourceState(source) != AL_PLAYING) return;
    alSourcePause(source);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error pausing sound %d error code %d\n", v->soundId, error);
}

void VoiceResume(SAudioVoice* v) {
    if (!v || !v->active) return;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    if (!sound) return;
    if (sound->IsOgg()) {
        if (g_OggAudio) g_OggAudio->ResumeSound(v->sourceIndex);
        return;
    }
    const int32_t source = Audio_VoiceSource(v);
    if (SourceState(source) != AL_PAUSED) return;
    // The voice's listener mask is set again before the source plays.
    alSetListenerMask(v->listenerMask);
    alSourcePlay(source);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error resuming sound %d error code %d\n", v->soundId, error);
}

}  // namespace

void Audio_PauseSound(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return;
    // Returns VoicePause's void result.
    if (id >= AUDIO_VOICE_BASE) return VoicePause(Audio_GetVoice(id));
    for (auto& v : g_AudioVoices)
        if (v->soundId == id) VoicePause(v.get());
}

void Audio_ResumeSound(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return;
    if (id >= AUDIO_VOICE_BASE) return VoiceResume(Audio_GetVoice(id));
    for (auto& v : g_AudioVoices)
        if (v->soundId == id) VoiceResume(v.get());
}

void Audio_PauseAll() {
    if (Audio_Off || !Audio_NewSystem) return;
    for (auto& v : g_AudioVoices) VoicePause(v.get());
}

void Audio_ResumeAll() {
    if (Audio_Off || !Audio_NewSystem) return;
    for (auto& v : g_AudioVoices) VoiceResume(v.get());
}

// ---- queries -----------------------------------------------------------------------------

bool Audio_IsPlaying(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return false;
    if (id >= AUDIO_VOICE_BASE) return Audio_VoiceIsPlaying(Audio_GetVoice(id));
    for (auto& v : g_AudioVoices)
        if (v->soundId == id && v->stopCountdown == 0 && Audio_VoiceIsPlaying(v.get())) return true;
    return false;
}

bool Audio_IsPaused(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return false;
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        return v && SourceState(Audio_VoiceSource(v)) == AL_PAUSED;
    }
    for (auto& v : g_AudioVoices)
        if (v->active && v->soundId == id && SourceState(Audio_VoiceSource(v.get())) == AL_PAUSED) return true;
    return false;
}

bool Audio_Exists(int32_t id) {
    if (Audio_Off) return false;
    // A voice exists only while it plays. Any id that reaches the queue check counts as existing
    // without a lookup.
    if (id >= AUDIO_VOICE_BASE) return Audio_IsPlaying(id);
    if (id >= AUDIO_QUEUE_BASE) return true;
    return id >= 0 && id < int32_t(g_AudioAssets.size()) && g_AudioAssets[size_t(id)] != nullptr;
}

int32_t Audio_GetType(int32_t id) {
    if (Audio_Off || id >= AUDIO_VOICE_BASE) return -1;
    SAudioAsset* sound = Audio_GetSound(id);
    // 1 for streamed, 0 for any other sound, -1 for voice ids and missing sounds.
    return sound ? (sound->streamed ? 1 : 0) : -1;
}

// ---- channels and sources ----------------------------------------------------------------

void Audio_SetChannelCount(int32_t count) {
    if (!Audio_NewSystem) return;
    Audio_LogCall("channels", -1, count);
    count = std::max(count, 2);
    // At least 2, then rounded up to a multiple of 4: 2 → 4, 5 → 8, 128 stays 128.
    count = (count + 3) & ~3;
    if (count == g_AudioChannelCount) return;
    g_pDebugConsole->Output("Audio setting channel count to %d\n", count);
    // A new count tears everything down: voices stop at once, the Ogg player shuts, and sources
    // and voices are deleted, then all are made again at the new size.
    if (!Audio_Off) Audio_StopAll(1);
    if (g_OggAudio) g_OggAudio->Shutdown();
    g_OggAudio.reset();
    for (int32_t source : g_AudioSources) alSourcei(source, AL_BUFFER, 0);
    if (!g_AudioSources.empty()) alDeleteSources(int32_t(g_AudioSources.size()), g_AudioSources.data());
    g_AudioSources.clear();
    for (auto& v : g_AudioVoices) Detach(v.get());
    g_AudioVoices.clear();
    Audio_CreateSources(count);
}

void Audio_CreateSources(int32_t count) {
    g_AudioChannelCount = count;
    // Set first for the source creation below. The final limit is set to count once the Ogg player
    // is made.
    g_AudioVoiceLimit = count - 1;
    g_AudioSources.assign(size_t(std::max(count, 0)), 0);
    alGenSources(count, g_AudioSources.data());
    CheckWith("Error creating audio sources %d\n", count);
    // Sources not made (no context) stay 0: voices are limited to the ones that exist.
    while (!g_AudioSources.empty() && g_AudioSources.back() == 0) g_AudioSources.pop_back();
    g_OggAudio = std::make_unique<COggAudio>();
    g_OggAudio->Init(4, count);
    g_AudioVoiceLimit = count;
    Audio_CheckALError("Audio_CreateSources");
    // Hands the AL debug layer a check of whether the voice at an index is active.
    Audio_SetDebugVoiceInUse(VoiceInUse);
}
