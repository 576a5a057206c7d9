// Emitters that carry their sounds' position, falloff, gain, pitch and
// listener mask; the one listener; listener masks.
#include "Platform/DebugConsole.h"
#include "Sound/Audio_Main.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Support/Support_DsMap.h"

// The single listener, addressed as listener index 0.
std::unique_ptr<SAudioListener> g_AudioListener;
// Emitter ids are indexes into this table. Freed emitters keep their record, marked inactive, for
// reuse.
std::vector<std::unique_ptr<SAudioEmitter>> g_AudioEmitters;

namespace {

constexpr size_t kEmitterGrowth = 8;

void CheckEmitter() {
    if (alGetError() != AL_NO_ERROR) g_pDebugConsole->Output("Error updating emitter\n");
}

// A voice counts as playable when it is active, has no stop countdown running and holds a source.
bool Playable(const SAudioVoice* v) { return v && v->active && v->stopCountdown == 0 && v->sourceIndex >= 0; }

}  // namespace

void SAudioEmitter::Reset() {
    x = y = z = 0;
    vx = vy = vz = 0;
    falloffRef = 100.0f;
    falloffMax = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    // A new emitter takes the global listener mask in force when it is created or reused.
    listenerMask = g_AudioListenerMask;
    voices.clear();
}

// Binds the voice to this emitter and gives it the emitter's listener mask. The voice fills the
// first empty or inactive slot, or is appended when none is free.
void SAudioEmitter::AddVoice(SAudioVoice* v) {
    v->emitter = this;
    v->listenerMask = listenerMask;
    for (auto& slot : voices)
        if (!slot || !slot->active) {
            slot = v;
            return;
        }
    voices.push_back(v);
}

// Clears only the first slot holding the voice; a voice not held here keeps its emitter pointer.
void SAudioEmitter::RemoveVoice(SAudioVoice* v) {
    for (auto& slot : voices)
        if (slot == v) {
            slot = nullptr;
            v->emitter = nullptr;
            return;
        }
}

void SAudioListener::Apply() const {
    // With no current OpenAL context nothing is set. Each property is checked on its own so the
    // message names the one that failed.
    if (!alcGetCurrentContext()) return;
    alListener3f(AL_POSITION, x, y, z);
    int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, vx, vy, vz);
    error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error setting listener velocity %d\n", error);
    const float orientation[6] = {lookX, lookY, lookZ, upX, upY, upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("Error setting listener orientation %d\n", error);
}

// ---- emitters ------------------------------------------------------------------------------

SAudioEmitter* Audio_GetEmitter(int32_t e) {
    // Null when the new audio system is off, when the id is out of range, or when the emitter is
    // freed.
    if (!Audio_NewSystem || e < 0 || e >= int32_t(g_AudioEmitters.size())) return nullptr;
    SAudioEmitter* emitter = g_AudioEmitters[size_t(e)].get();
    return emitter && emitter->active ? emitter : nullptr;
}

int32_t Audio_CreateEmitter() {
    if (!Audio_NewSystem) return -1;
    // Reuses the first null or inactive slot. When every slot is taken the table grows by eight:
    // with 8 active emitters it becomes 16 and id 8 is returned.
    for (size_t i = 0; i < g_AudioEmitters.size(); ++i) {
        auto& slot = g_AudioEmitters[i];
        if (!slot) slot = std::make_unique<SAudioEmitter>();
        else if (slot->active) continue;
        slot->Reset();
        slot->active = true;
        return int32_t(i);
    }
    const size_t at = g_AudioEmitters.size();
    g_AudioEmitters.resize(at + kEmitterGrowth);
    g_AudioEmitters[at] = std::make_unique<SAudioEmitter>();
    g_AudioEmitters[at]->Reset();
    g_AudioEmitters[at]->active = true;
    return int32_t(at);
}

void Audio_FreeEmitter(int32_t e) {
    SAudioEmitter* emitter = Audio_GetEmitter(e);
    if (!emitter) return;
    // Only playable voices are stopped. The record stays in its slot, inactive, for
    // Audio_CreateEmitter to reuse.
    for (SAudioVoice* v : emitter->voices)
        if (Playable(v)) Audio_StopSound(v->voiceId);
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t e) { return !Audio_Off && Audio_GetEmitter(e) != nullptr; }

void Audio_SetEmitterPosition(int32_t e, float x, float y, float z) {
    if (SAudioEmitter* em = Audio_GetEmitter(e)) em->x = x, em->y = y, em->z = z;
}

void Audio_SetEmitterVelocity(int32_t e, float x, float y, float z) {
    if (SAudioEmitter* em = Audio_GetEmitter(e)) em->vx = x, em->vy = y, em->vz = z;
}

void Audio_GetEmitterPosition(int32_t e, float* out) {
    const SAudioEmitter* em = Audio_GetEmitter(e);
    out[0] = em ? em->x : 0, out[1] = em ? em->y : 0, out[2] = em ? em->z : 0;
}

void Audio_GetEmitterVelocity(int32_t e, float* out) {
    const SAudioEmitter* em = Audio_GetEmitter(e);
    out[0] = em ? em->vx : 0, out[1] = em ? em->vy : 0, out[2] = em ? em->vz : 0;
}

void Audio_SetEmitterGain(int32_t e, double gain) {
    // The test !(gain >= 0) rejects negative values and NaN. The gain is stored only; sources are
    // not updated here.
    if (Audio_Off || !(gain >= 0)) return;
    if (SAudioEmitter* em = Audio_GetEmitter(e)) em->gain = float(gain);
}

float Audio_GetEmitterGain(int32_t e) {
    const SAudioEmitter* em = Audio_GetEmitter(e);
    return em ? em->gain : 0;
}

void Audio_SetEmitterPitch(int32_t e, double pitch) {
    if (Audio_Off || !(pitch >= 0)) return;
    SAudioEmitter* em = Audio_GetEmitter(e);
    if (!em) return;
    em->pitch = float(pitch);
    for (SAudioVoice* v : em->voices) {
        if (!Playable(v)) continue;
        const SAudioAsset* sound = Audio_GetSound(v->soundId);
        // Each playing source gets the emitter pitch times the sound's pitch: 2.0 × 0.5 gives 1.0.
        if (sound) alSourcef(Audio_VoiceSource(v), AL_PITCH, em->pitch * sound->pitch);
    }
}

float Audio_GetEmitterPitch(int32_t e) {
    const SAudioEmitter* em = Audio_GetEmitter(e);
    return em ? em->pitch : 1;
}

void Audio_SetEmitterFalloff(int32_t e, float ref, float max, float factor) {
    SAudioEmitter* em = Audio_GetEmitter(e);
    if (!em) return;
    em->falloffRef = ref;
    em->falloffMax = max;
    em->falloffFactor = factor;
    // Only voices playing now are updated; the values are kept on the emitter as well.
    for (SAudioVoice* v : em->voices) {
        if (!Audio_VoiceIsPlaying(v)) continue;
        const int32_t source = Audio_VoiceSource(v);
        alSourcef(source, AL_MAX_DISTANCE, max);
        alSourcef(source, AL_REFERENCE_DISTANCE, ref);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        CheckEmitter();
    }
}

void Audio_SetEmitterListenerMask(int32_t e, uint32_t mask) {
    if (SAudioEmitter* em = Audio_GetEmitter(e)) em->listenerMask = mask;
}

uint32_t Audio_GetEmitterListenerMask(int32_t e) {
    const SAudioEmitter* em = Audio_GetEmitter(e);
    return em ? em->listenerMask : 1;
}

int32_t Audio_CountEmitters() {
    int32_t n = 0;
    // Counts allocated records, inactive ones included.
    for (auto& e : g_AudioEmitters) n += e != nullptr;
    return n;
}

// Copies each emitter's position and velocity to its playing voices. A voice that has stopped is
// released, marked inactive and unbound, and its slot cleared so AddVoice can fill it again.
void Audio_EmitterPass() {
    for (auto& em : g_AudioEmitters) {
        if (!em || !em->active) continue;
        for (auto& slot : em->voices) {
            SAudioVoice* v = slot;
            if (!v) continue;
            if (Audio_VoiceIsPlaying(v)) {
                const int32_t source = Audio_VoiceSource(v);
                alSource3f(source, AL_POSITION, em->x, em->y, em->z);
                alSource3f(source, AL_VELOCITY, em->vx, em->vy, em->vz);
                CheckEmitter();
            } else {
                v->active = false;
                v->stopCountdown = 0;
                v->stopPending = false;
                v->emitter = nullptr;
                slot = nullptr;
            }
        }
    }
}

// ---- listener ------------------------------------------------------------------------------

void Audio_SetListenerPosition(int32_t listener, float x, float y, float z) {
    if (listener != 0 || !g_AudioListener) return;
    g_AudioListener->x = x, g_AudioListener->y = y, g_AudioListener->z = z;
}

void Audio_SetListenerVelocity(int32_t listener, float x, float y, float z) {
    if (listener != 0 || !g_AudioListener) return;
    g_AudioListener->vx = x, g_AudioListener->vy = y, g_AudioListener->vz = z;
}

void Audio_SetListenerOrientation(int32_t listener, float lx, float ly, float lz, float ux, float uy, float uz) {
    if (listener != 0 || !g_AudioListener) return;
    SAudioListener& l = *g_AudioListener;
    l.lookX = lx, l.lookY = ly, l.lookZ = lz;
    l.upX = ux, l.upY = uy, l.upZ = uz;
}

int32_t Audio_GetListenerData(int32_t listener) {
    // Only listener 0 exists. The map holds its position, velocity and orientation as twelve
    // reals.
    if (listener != 0 || !g_AudioListener) return -1;
    const SAudioListener& l = *g_AudioListener;
    const int32_t map = DsMap_Create();
    const std::pair<const char*, float> values[] = {
        {"x", l.x},          {"y", l.y},          {"z", l.z},          {"vx", l.vx},     {"vy", l.vy},     {"vz", l.vz},
        {"lookat_x", l.lookX}, {"lookat_y", l.lookY}, {"lookat_z", l.lookZ}, {"up_x", l.upX}, {"up_y", l.upY}, {"up_z", l.upZ}};
    for (const auto& [key, value] : values) DsMap_AddReal(map, key, value);
    return map;
}

int32_t Audio_GetListenerInfo(int32_t listener) {
    if (listener != 0) return -1;
    return DsMap_CreateFromPairs(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

int32_t Audio_GetListenerCount() { return 1; }
uint32_t Audio_GetListenerMask() { return g_AudioListenerMask; }
void Audio_SetListenerMask(uint32_t mask) { g_AudioListenerMask = mask; }

uint32_t Audio_GetSoundListenerMask(int32_t voiceId) {
    // Ids below AUDIO_VOICE_BASE are not voices and answer the default mask 1.
    if (Audio_Off || !Audio_NewSystem || voiceId < AUDIO_VOICE_BASE) return 1;
    const SAudioVoice* v = Audio_GetVoice(voiceId);
    return v ? v->listenerMask : 1;
}

void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask) {
    if (Audio_Off || !Audio_NewSystem || voiceId < AUDIO_VOICE_BASE) return;
    SAudioVoice* v = Audio_GetVoice(voiceId);
    if (!v) return;
    v->listenerMask = mask;
    alSourceListenerMask(Audio_VoiceSource(v), mask);
}
