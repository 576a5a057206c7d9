// The audio system: one integer space of sound ids over the asset, buffer-sound,
// queue and stream tables and the voices; a voice list laid over a fixed set of
// AL sources (voice i owns source i); playing, stopping, pausing and the state
// queries; the once-per-frame tick with gains, fades and falloff; emitters and
// the listener; sound length and track position. Everything here runs on the
// main thread; the AL layer locks its own context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SAudioEmitter;
struct SAudioVoice;

// Gates of every audio operation: "-noaudio", and whether the archive selected
// this system (else the legacy sound layer serves the built-ins).
extern bool Audio_Off;
extern bool Audio_NewSystem;

// Id space.
constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;

// The record behind every sound id below 400000.
struct SAudioAsset {
    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* data = nullptr;  // {u32 byte length, bytes} inside an AUDO chunk
    uint32_t dataLimit = 0;         // bytes readable from data (length word included)
    int32_t bufferIndex = -1;
    int32_t audioIndex = -1;
    int32_t alBuffer = 0;  // -1 or 0: none
    float fadeStartGain = 0, fadeTargetGain = 0;
    int64_t fadeStartTime = 0, fadeEndTime = 0;  // microseconds; end 0: no fade
    bool streamed = false;
    bool compressed = false;
    bool decodeOnLoad = false;
    bool destroyed = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedSize = 0;
    std::string bundlePath;  // empty until needed
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalFrames = 0;
    float startPosition = 0;
    int32_t group = 0;
    int32_t queueFormat = 0, queueChannels = 0;
    SAudioVoice* queueVoice = nullptr;
    bool isPlayQueue = false;

    bool IsOgg() const { return streamed || compressed; }
    // The entry's byte count and bytes; 0 and null when the entry does not fit.
    uint32_t DataLength() const;
    const uint8_t* DataBytes() const { return DataLength() ? data + 4 : nullptr; }
    // Deletes its AL buffer (when one exists) and forgets it.
    void FreeBuffer();
};

struct SAudioVoice {
    bool loop = false;
    bool active = false;
    int32_t stopCountdown = 0;
    bool ogg = false;
    bool stopPending = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = -1;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    uint32_t listenerMask = 1;
    float fadeStartGain = 0, fadeTargetGain = 0;
    int64_t fadeStartTime = 0, fadeEndTime = 0;
    SAudioEmitter* emitter = nullptr;
};

struct SAudioEmitter {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    bool active = false;
    float falloffRef = 100.0f, falloffMax = 100000.0f, falloffFactor = 1.0f;
    float gain = 1.0f, pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<SAudioVoice*> voices;

    void Reset();
    void AddVoice(SAudioVoice* voice);
    void RemoveVoice(SAudioVoice* voice);
};

struct SAudioListener {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    float lookX = 0, lookY = 0, lookZ = -1;
    float upX = 0, upY = 0, upZ = 1;
    float gain = 1.0f;

    void Apply() const;
};

// ---- tables (owned here; 7.104's creators fill the buffer, queue and stream tables) ----
using AudioTable = std::vector<std::unique_ptr<SAudioAsset>>;
extern AudioTable g_AudioAssets;
extern std::vector<std::string> g_AudioNames;  // parallel to the assets; "" for empty slots
extern std::vector<bool> g_AudioNamed;         // whether a slot has a name
extern AudioTable g_AudioBufferSounds;
extern AudioTable g_AudioQueues;
extern AudioTable g_AudioStreams;
extern std::vector<std::unique_ptr<SAudioVoice>> g_AudioVoices;
extern std::vector<int32_t> g_AudioSources;  // AL source names, one per channel
extern int32_t g_AudioChannelCount;
extern int32_t g_AudioVoiceLimit;
extern uint32_t g_AudioListenerMask;
extern int32_t g_AudioFalloffModel;
extern std::unique_ptr<SAudioListener> g_AudioListener;
extern std::vector<std::unique_ptr<SAudioEmitter>> g_AudioEmitters;

// ---- ids and voices ------------------------------------------------------------------------
SAudioAsset* Audio_GetSound(int32_t id);                 // resolves a sound id; null for nothing
SAudioVoice* Audio_GetVoice(int32_t voiceId);            // first active voice without countdown
SAudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
int32_t Audio_VoiceStart(SAudioAsset* sound, SAudioVoice* voice);
void Audio_VoiceStop(SAudioVoice* voice, bool immediate);
void Audio_VoiceRelease(SAudioVoice* voice);
bool Audio_VoiceIsPlaying(const SAudioVoice* voice);
int32_t Audio_VoiceSource(const SAudioVoice* voice);  // the AL source name, 0 for none

int32_t Audio_PlaySimpleSound(int32_t soundId, int32_t loop, double priority);
int32_t Audio_PlaySoundAt(int32_t soundId, int32_t loop, float x, float y, float z, float falloffRef,
                          float falloffMax, float falloffFactor, double priority);
int32_t Audio_PlaySound(int32_t emitter, int32_t soundId, int32_t loop, double priority);
void Audio_StopSound(int32_t id);
void Audio_StopAll(int immediate);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);
void Audio_SetChannelCount(int32_t count);
void Audio_CreateSources(int32_t count);
// The next voice id that a play will hand out; Take hands it out.
int32_t Audio_NextVoiceId();
int32_t Audio_TakeVoiceId();

// ---- tick, gains, pitch, falloff -----------------------------------------------------------
void Audio_Tick();
int64_t Audio_TickTime();
void Audio_SetSoundGain(int32_t id, double gain, int32_t milliseconds);
float Audio_GetSoundGain(int32_t id);
void Audio_VoiceApplyGain(SAudioVoice* voice);
void Audio_ApplySoundGain(int32_t soundId);
void AudioGroup_SetGain(int32_t group, double gain, int32_t milliseconds);
void Audio_SetSoundPitch(int32_t id, double pitch);
float Audio_GetSoundPitch(int32_t id);
void Audio_SetMasterGain(int32_t listener, double gain);
float Audio_GetMasterGain(int32_t listener);
void Audio_SetFalloffModel(int32_t model);
// The AL distance model of a falloff model; -1 (logged) for an unknown one.
int32_t Audio_FalloffDistanceModel(int32_t model);
int32_t Audio_CheckALError(const char* label);

// ---- emitters and listener -----------------------------------------------------------------
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t e);
bool Audio_EmitterExists(int32_t e);
SAudioEmitter* Audio_GetEmitter(int32_t e);  // null when bad
void Audio_SetEmitterPosition(int32_t e, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t e, float x, float y, float z);
void Audio_GetEmitterPosition(int32_t e, float* out3);
void Audio_GetEmitterVelocity(int32_t e, float* out3);
void Audio_SetEmitterGain(int32_t e, double gain);
float Audio_GetEmitterGain(int32_t e);
void Audio_SetEmitterPitch(int32_t e, double pitch);
float Audio_GetEmitterPitch(int32_t e);
void Audio_SetEmitterFalloff(int32_t e, float ref, float max, float factor);
void Audio_SetEmitterListenerMask(int32_t e, uint32_t mask);
uint32_t Audio_GetEmitterListenerMask(int32_t e);
int32_t Audio_CountEmitters();
void Audio_EmitterPass();
void Audio_SetListenerPosition(int32_t listener, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z);
void Audio_SetListenerOrientation(int32_t listener, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t listener);
int32_t Audio_GetListenerCount();
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
uint32_t Audio_GetSoundListenerMask(int32_t voiceId);
void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask);

// ---- length and position -------------------------------------------------------------------
float Audio_GetSoundLength(int32_t id);
void Audio_SetTrackPosition(int32_t id, double seconds);
float Audio_GetTrackPos(int32_t id);

// ---- the system's life (Sound/Audio_Group.cpp) ---------------------------------------------
void Audio_StaticInit();
void Audio_Init(void* legacyDevice);
void Audio_Prepare();
void Audio_PrepareSound(SAudioAsset* sound, int32_t group);
void Audio_Suspend();
void Audio_Resume();
bool Audio_Suspended();
void Audio_SuspendLegacy();
void Audio_ResumeLegacy();
void Audio_Shutdown();
bool Audio_IsNewSystem();
const char* Audio_GetName(int32_t id);
int32_t Audio_Find(const char* name);
int32_t Audio_GetAssetCount();
const char* Audio_GetAssetName(int32_t index);

// ---- buffer sounds, play queues, recording, sync groups, streams (Sound/Audio_Buffer.cpp) ----
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t kind);
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t kind);
int32_t Audio_QueueSound(int32_t queueId, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_FreePlayQueue(int32_t queueId);
// Posts the playback event of every buffer the queue voice has finished and
// frees their buffer sounds; shutdown 1 when the voice was stopped or freed.
void Audio_QueueReportProcessed(SAudioVoice* voice, int32_t queueId, int32_t shutdown);
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t index);
int32_t Audio_StartRecording(int32_t index);
int32_t Audio_StopRecording(int32_t slot);
// The tick's pass: a recording event for each recorder with more than a tenth
// of a second captured.
void Audio_RecorderPass();
int32_t Audio_CreateSyncGroup(bool looping);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_DestroySyncGroup(int32_t group);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
float Audio_GetSyncGroupTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
void Audio_SetSyncGroupDebug(int32_t group);
void Audio_SetDebug(bool on);
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t id);
// Shutdown: queues, buffer sounds (their buffers' user counts given back) and recorders.
void Audio_FreeScriptSounds();

// ---- call log ------------------------------------------------------------------------------
// A seam for game tests: when set, the audio calls a game makes are reported
// here ("play", "stop", "gain", "pitch", "channels", "group_load",
// "group_unload") with the id they name and up to two values (play: loop and
// the voice id it gave; gain: gain and milliseconds; pitch: pitch; channels:
// the count asked). Off (null) by default.
using AudioCallLog = void (*)(const char* call, int32_t id, double a, double b);
void Audio_SetCallLog(AudioCallLog log);
void Audio_LogCall(const char* call, int32_t id, double a = 0, double b = 0);
