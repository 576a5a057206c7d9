// The per-frame audio update, gains with their linear fades, pitch, the master
// gain and the falloff model.
#include <algorithm>
#include <cmath>

#include "Platform/DebugConsole.h"
#include "Run/Run_Frame.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALu.h"

// The index last passed to Audio_SetFalloffModel. It is stored even when it is out of range, and
// Audio_ResetTick sets it back to 0.
int32_t g_AudioFalloffModel = 0;

namespace {

// The audio clock reading of the latest Audio_Tick, returned by Audio_TickTime. It stays 0 until
// the first tick and again after Audio_ResetTick.
int64_t s_tickTime = 0;
// Clock reading of the first tick since the last reset. It is set only while s_ticked is false.
int64_t s_firstTickTime = 0;
bool s_ticked = false;

// Bounds that ClampPitch holds every stored pitch to.
constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;

// The audio clock is the frame clock: the system clock in a real run, the
// virtual one headless, so fades and the pump agree.
int64_t AudioNow() { return Run_ClockNow(); }

// Linear interpolation between the start and target gain. Example: start 0.2, target 1.0, start
// time 0, end time 1000; at t = 250, done/span is 0.25, so the gain is 0.2 + 0.25 * 0.8 = 0.4.
// Only a tick strictly past the end snaps the gain to the target and zeroes fadeEndTime, which is
// the "no fade" mark callers test with fadeEndTime >= 1.
template <typename T>
void AdvanceFade(T& f, int64_t t) {
    if (t > f.fadeEndTime) {
        f.gain = f.fadeTargetGain;
        f.fadeEndTime = 0;
        return;
    }
    const double span = double(f.fadeEndTime - f.fadeStartTime);
    const double done = double(std::min(t, f.fadeEndTime) - f.fadeStartTime);
    f.gain = float(f.fadeStartGain + done / span * (double(f.fadeTargetGain) - f.fadeStartGain));
}

// The fade starts from the current gain, so a fade begun mid-fade continues from wherever the last
// one had reached. The clock counts 1000 units per millisecond. Nothing reaches AL here;
// Audio_Tick advances the fade and applies the gain.
template <typename T>
void StartFade(T& f, float gain, int32_t milliseconds) {
    f.fadeTargetGain = gain;
    f.fadeStartGain = f.gain;
    f.fadeStartTime = AudioNow();
    // In 64 bits: 32-bit milliseconds x 1000 overflows past 35 minutes.
    f.fadeEndTime = f.fadeStartTime + int64_t(milliseconds) * 1000;
}

// Empty slots and records with no running fade are skipped. Only the record's gain changes; voices
// pick it up in Audio_Tick's voice loop, which runs after these calls.
void FadeTable(AudioTable& table, int64_t t) {
    for (auto& sound : table)
        if (sound && sound->fadeEndTime >= 1) AdvanceFade(*sound, t);
}

// The sound record's gain is a factor of every voice playing it. When audio is off, or the record
// is missing or destroyed, the factor is 1.
float RecordGain(const SAudioVoice* v) {
    if (Audio_Off) return 1.0f;
    const SAudioAsset* sound = Audio_GetSound(v->soundId);
    return sound && !sound->destroyed ? sound->gain : 1.0f;
}

// Example: voice 0.5, record 0.8 and emitter 0.5 give an AL gain of 0.2. A voice with no emitter
// uses 1 for that factor.
float GainProduct(const SAudioVoice* v) { return v->gain * RecordGain(v) * (v->emitter ? v->emitter->gain : 1.0f); }

// The test is negated so that NaN also yields kMinPitch. For example, 0 becomes 0.0039 and 1000
// becomes 256.
float ClampPitch(double pitch) {
    if (!(pitch >= kMinPitch)) return kMinPitch;
    return float(std::min(pitch, double(kMaxPitch)));
}

}  // namespace

// The next Audio_Tick records its clock as the first tick time again.
void Audio_ResetTick() {
    s_ticked = false;
    s_tickTime = s_firstTickTime = 0;
    g_AudioFalloffModel = 0;
}

int64_t Audio_TickTime() { return s_tickTime; }

// Returns the code so callers can test it, and prints it with the label when one is given.
int32_t Audio_CheckALError(const char* label) {
    const int32_t error = alGetError();
    if (error == AL_NO_ERROR) return error;
    if (label)
        g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, label);
    else
        g_pDebugConsole->Output("OpenAL error: %d\n", error);
    return error;
}

void Audio_Tick() {
    if (!Audio_NewSystem || Audio_Suspended()) return;
    const int64_t now = AudioNow();
    if (!s_ticked) {
        s_ticked = true;
        s_firstTickTime = now;
    }
    // Until a mix pass has run, starts line up against the tick.
    int64_t unset = 0;
    // The clock is written only while ALu_LastMixTime is still 0. Once a mix pass has set it, the
    // tick leaves it alone.
    ALu_LastMixTime.compare_exchange_strong(unset, now);
    s_tickTime = now;
    ALu_PlayTime = now;
    // Group and listener state is applied before the Ogg update and the voice gains of this tick.
    AudioGroup_Tick();
    if (g_AudioListener) g_AudioListener->Apply();
    Audio_CheckALError("Audio_Tick Start");
    if (g_OggAudio) g_OggAudio->Update(g_AudioVoices);
    // Record fades advance before the voice loop so that the voice gains set below already use
    // this tick's record gains.
    FadeTable(g_AudioAssets, now);
    FadeTable(g_AudioBufferSounds, now);
    FadeTable(g_AudioQueues, now);
    for (auto& vp : g_AudioVoices) {
        SAudioVoice* v = vp.get();
        if (!v->active) continue;
        // A nonzero countdown counts up once per tick. Going from 2 to 3 stops the voice; a value
        // already at 3 or more is reset to 0. Example: 1 becomes 2 with no action, then 2 becomes
        // 3 and the voice stops. Counting voices skip fades and gain writes.
        if (v->stopCountdown != 0) {
            const int32_t before = v->stopCountdown++;
            if (before >= 3)
                v->stopCountdown = 0;  // an Ogg voice whose channel is closing
            else if (v->stopCountdown == 3)
                Audio_VoiceStop(v, true);
            continue;
        }
        if (v->fadeEndTime >= 1) AdvanceFade(*v, now);
        // The gain is written every tick, not only during fades, so changes to the record or
        // emitter gain reach the source.
        if (v->sourceIndex >= 0) alSourcef(Audio_VoiceSource(v), AL_GAIN, GainProduct(v));
    }
    Audio_EmitterPass();
    Audio_RecorderPass();
    // For each live queue, only the first voice playing it with a zero countdown is reported to,
    // once per tick.
    for (size_t slot = 0; slot < g_AudioQueues.size(); ++slot) {
        if (!g_AudioQueues[slot]) continue;
        const int32_t queueId = AUDIO_QUEUE_BASE + int32_t(slot);
        for (auto& v : g_AudioVoices)
            if (v->stopCountdown == 0 && v->soundId == queueId) {
                Audio_QueueReportProcessed(v.get(), queueId, 0);
                break;
            }
    }
    Audio_CheckALError("Audio_Tick End");
}

// ---- gains ---------------------------------------------------------------------------------

void Audio_VoiceApplyGain(SAudioVoice* v) {
    // Inactive voices, stopping voices and voices without a source are left alone.
    if (!v || !v->active || v->stopCountdown != 0 || v->sourceIndex < 0) return;
    alSourcef(Audio_VoiceSource(v), AL_GAIN, GainProduct(v));
}

void Audio_ApplySoundGain(int32_t soundId) {
    for (auto& v : g_AudioVoices)
        if (v->soundId == soundId) Audio_VoiceApplyGain(v.get());
}

// Negative gains clamp to 0. Ids at or above AUDIO_VOICE_BASE name voices; lower ids name sound
// records. A nonzero time only starts a fade that Audio_Tick advances. A zero time sets the gain
// at once and cancels any fade, and it skips the AL write when nothing changed.
void Audio_SetSoundGain(int32_t id, double gainIn, int32_t milliseconds) {
    if (Audio_Off || !Audio_NewSystem) return;
    Audio_LogCall("gain", id, gainIn, milliseconds);
    const float gain = float(std::max(gainIn, 0.0));
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        if (!v) return;
        if (milliseconds != 0) {
            StartFade(*v, gain, milliseconds);
        } else if (gain != v->gain || v->fadeEndTime != 0) {
            v->gain = gain;
            v->fadeEndTime = 0;
            Audio_VoiceApplyGain(v);
        }
        return;
    }
    SAudioAsset* sound = Audio_GetSound(id);
    if (!sound) return;
    if (milliseconds != 0) {
        StartFade(*sound, gain, milliseconds);
    } else if (gain != sound->gain || sound->fadeEndTime != 0) {
        sound->gain = gain;
        sound->fadeEndTime = 0;
        Audio_ApplySoundGain(id);
    }
}

float Audio_GetSoundGain(int32_t id) {
    if (!Audio_NewSystem) return 0;
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        return v ? v->gain : 0;
    }
    SAudioAsset* sound = Audio_GetSound(id);
    return sound ? sound->gain : 0;
}

// The asset's table index is passed as its sound id.
void AudioGroup_SetGain(int32_t group, double gain, int32_t milliseconds) {
    for (size_t i = 0; i < g_AudioAssets.size(); ++i)
        if (g_AudioAssets[i] && g_AudioAssets[i]->group == group) Audio_SetSoundGain(int32_t(i), gain, milliseconds);
}

// ---- pitch ---------------------------------------------------------------------------------

void Audio_SetSoundPitch(int32_t id, double pitchIn) {
    if (Audio_Off || !Audio_NewSystem) return;
    Audio_LogCall("pitch", id, pitchIn);
    // Voices store the clamped pitch as it is. For a sound record, each live voice of it gets that
    // pitch times its emitter's pitch.
    const float pitch = ClampPitch(pitchIn);
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        if (!v) return;
        v->pitch = pitch;
        if (v->sourceIndex >= 0) alSourcef(Audio_VoiceSource(v), AL_PITCH, pitch);
        return;
    }
    SAudioAsset* sound = Audio_GetSound(id);
    if (!sound) return;
    sound->pitch = pitch;
    for (auto& v : g_AudioVoices)
        if (v->active && v->stopCountdown == 0 && v->soundId == id && v->sourceIndex >= 0)
            alSourcef(Audio_VoiceSource(v.get()), AL_PITCH, pitch * (v->emitter ? v->emitter->pitch : 1.0f));
}

float Audio_GetSoundPitch(int32_t id) {
    // Off or unknown ids read as pitch 1.
    if (!Audio_NewSystem) return 1;
    if (id >= AUDIO_VOICE_BASE) {
        SAudioVoice* v = Audio_GetVoice(id);
        return v ? v->pitch : 1;
    }
    SAudioAsset* sound = Audio_GetSound(id);
    return sound ? sound->pitch : 1;
}

// ---- master gain and falloff ---------------------------------------------------------------

void Audio_SetMasterGain(int32_t listener, double gain) {
    // Only listener 0 exists; other indices do nothing.
    if (listener != 0 || Audio_Off || !Audio_NewSystem || !g_AudioListener) return;
    g_AudioListener->gain = float(std::max(gain, 0.0));
    alListenerf(AL_GAIN, g_AudioListener->gain);
}

float Audio_GetMasterGain(int32_t listener) { return listener == 0 && g_AudioListener ? g_AudioListener->gain : 0; }

namespace {
// Index 0 passes 0. Indices 1 to 6 pick the inverse, linear and exponent models, each plain and
// then clamped.
constexpr int32_t kFalloffModels[] = {0,
                                      AL_INVERSE_DISTANCE,
                                      AL_INVERSE_DISTANCE_CLAMPED,
                                      AL_LINEAR_DISTANCE,
                                      AL_LINEAR_DISTANCE_CLAMPED,
                                      AL_EXPONENT_DISTANCE,
                                      AL_EXPONENT_DISTANCE_CLAMPED};
}

void Audio_SetFalloffModel(int32_t model) {
    if (Audio_Off) return;
    g_AudioFalloffModel = model;
    // An out-of-range model is still stored above, but AL keeps its current model.
    if (model >= 0 && model <= 6)
        alDistanceModel(kFalloffModels[model]);
    else
        g_pDebugConsole->Output("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_FalloffDistanceModel(int32_t model) {
    // Translates the index without touching AL, giving -1 for an unknown model.
    if (model >= 0 && model <= 6) return kFalloffModels[model];
    g_pDebugConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}
