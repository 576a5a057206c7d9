// How long a sound is, where a playing sound is, and moving either.
#include <algorithm>
#include <cmath>

#include "Platform/DebugConsole.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"

namespace {

// Bytes in one Ogg stream buffer. The track position turns it into frames assuming 2-byte samples;
// for stereo, 16384 / (2 × 2) = 4096 frames.
constexpr int32_t kOggBufferBytes = 16384;

// A half-open range: AUDIO_STREAM_BASE itself is not a queue id.
bool IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

}  // namespace

float Audio_GetSoundLength(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return -1;
    // A voice id is turned into its sound's id; a fading or missing voice gives -1.
    if (id >= AUDIO_VOICE_BASE) {
        const SAudioVoice* v = Audio_GetVoice(id);
        if (!v) return -1;
        id = v->soundId;
    }
    SAudioAsset* sound = Audio_GetSound(id);
    if (!sound) return -1;
    // A positive length is cached and returned without asking AL or the Ogg reader again.
    if (sound->length > 0) return sound->length;
    if (sound->IsOgg()) {
        if (g_OggAudio)
            g_OggAudio->ReadSoundInfo(sound);
        else
            Ogg_ReadSoundInfo(sound);
        return sound->length;
    }
    if (sound->alBuffer > 0) {
        int32_t size = 0, bits = 0, channels = 0, frequency = 0;
        alGetBufferi(sound->alBuffer, AL_SIZE, &size);
        alGetBufferi(sound->alBuffer, AL_BITS, &bits);
        alGetBufferi(sound->alBuffer, AL_CHANNELS, &channels);
        alGetBufferi(sound->alBuffer, AL_FREQUENCY, &frequency);
        if (alGetError() != AL_NO_ERROR) return -1;
        const int32_t bytes = bits / 8;
        // frames = size / channels / (bits / 8). For example, 176400 bytes of 16-bit stereo gives
        // 44100 frames, which at 44100 Hz caches 1.0 second. Zero channels or bits give 0 frames.
        const int32_t frames = channels != 0 && bytes != 0 ? size / channels / bytes : 0;
        sound->length = frequency > 0 ? float(frames) / float(frequency) : 0.0f;
        return sound->length;
    }
    return sound->length;
}

void Audio_SetTrackPosition(int32_t id, double secondsIn) {
    if (Audio_Off || !Audio_NewSystem) return;
    // Negative positions become 0.
    const float seconds = float(std::max(secondsIn, 0.0));
    if (IsQueueId(id)) {
        g_pDebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < AUDIO_VOICE_BASE) {
        SAudioAsset* sound = Audio_GetSound(id);
        // For a sound id, only the position where later plays start is set, and only when it lies
        // before the end.
        if (sound && seconds < Audio_GetSoundLength(id)) sound->startPosition = seconds;
        return;
    }
    SAudioVoice* v = Audio_GetVoice(id);
    if (!v) return;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    if (!sound) return;
    if (sound->IsOgg()) {
        if (g_OggAudio) g_OggAudio->SetPosition(v->sourceIndex, seconds);
        return;
    }
    // A plain voice is moved only while its source plays or is paused.
    if (!Audio_VoiceIsPlaying(v)) return;
    alSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, seconds);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, "Set track position failed");
}

float Audio_GetTrackPos(int32_t id) {
    if (Audio_Off || !Audio_NewSystem) return 0;
    SAudioVoice* v = nullptr;
    if (IsQueueId(id)) {
        // A queue id finds the first voice of that queue that is not fading.
        for (auto& voice : g_AudioVoices)
            if (voice->stopCountdown == 0 && voice->soundId == id) {
                v = voice.get();
                break;
            }
    } else if (id < AUDIO_VOICE_BASE) {
        const SAudioAsset* sound = Audio_GetSound(id);
        // A sound id gives the start position set by Audio_SetTrackPosition, not a playing
        // position.
        return sound ? sound->startPosition : 0;
    } else {
        v = Audio_GetVoice(id);
    }
    if (!v) return 0;
    SAudioAsset* sound = Audio_GetSound(v->soundId);
    if (!sound) return 0;
    const int32_t source = Audio_VoiceSource(v);
    if (!sound->IsOgg()) {
        float offset = 0;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        return offset;
    }
    // An Ogg voice waiting to close reports 0.
    if (v->stopPending) return 0;
    if (sound->sampleRate < 1) {
        if (g_OggAudio)
            g_OggAudio->ReadSoundInfo(sound);
        else
            Ogg_ReadSoundInfo(sound);
    }
    int32_t sampleOffset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &sampleOffset);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("OpenAL error: %d (%s)\n", error, "Audio_GetTrackPos");
    int32_t refilled = 0, channelSource = 0;
    float startOffset = 0;
    if (!g_OggAudio || !g_OggAudio->ChannelPosition(v->sourceIndex, &refilled, &channelSource, &startOffset)) return 0;
    if (sound->sampleRate <= 0) return 0;
    int32_t processed = 0;
    alGetSourcei(channelSource, AL_BUFFERS_PROCESSED, &processed);
    const int32_t framesPerBuffer = kOggBufferBytes / (std::max(sound->channels, 1) * 2);
    // Frames played = the source's sample offset plus whole buffers already refilled or processed,
    // then divided by the sample rate and offset by where play started. For example, mono at 44100
    // Hz with sampleOffset 1000, refilled 2 and processed 1 gives (1000 + 8192 × 3) / 44100 ≈ 0.58
    // s.
    float position = float(double(sampleOffset) + double(framesPerBuffer) * (refilled + processed)) /
                         float(sound->sampleRate) +
                     startOffset;
    // Past the end, a looping voice wraps with fmodf and any other voice is held at the length.
    if (position > sound->length) position = v->loop && sound->length > 0 ? fmodf(position, sound->length) : sound->length;
    return position;
}
