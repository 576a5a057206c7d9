// The software mixer: speaker set-up and panning table per device, one mix pass
// over the current context's playing sources, and the cursor advance that
// follows it. Both passes run on the output thread under the context lock.
#pragma once
#include <atomic>
#include <cstdint>

struct ALCdevice;
struct ALCcontext;
struct ALsource;

// Microseconds of Timing_Time at the end of the last pass; 0 until one ran.
// The audio tick sets it to the tick time while it is still 0.
extern std::atomic<int64_t> ALu_LastMixTime;

// Output slot count, speaker order and panning table for the device's format.
void ALu_SetupSpeakers(ALCdevice* device);
// Applies a "layout" text ("fl=-30, fr=30, ...") to the speaker list, then
// sorts the speakers by angle. An empty text changes nothing.
void ALu_ParseLayout(float* angles, int32_t* columns, int32_t count, const char* layout);
// Configuration value of a key; this system has no configuration source, so
// every key answers its default.
const char* ALConfig_GetString(const char* key, const char* defaultValue);

// Mixes frames of the current context into out in the device's format; does
// nothing without a current context. ALu_MixAt stamps the pass with the given
// clock reading instead of Timing_Time (the pump's virtual clock).
void ALu_Mix(ALCdevice* device, void* out, int32_t frames);
void ALu_MixAt(ALCdevice* device, void* out, int32_t frames, int64_t now);
// Moves every playing source's cursor by the frames just mixed.
void ALu_AdvanceSources(ALCdevice* device, int32_t frames);

// gains[0..8]: one gain per output slot; gains[9]: the doppler pitch factor.
// Answers the source's overall gain.
float ALu_CalcSourceGains(ALsource* source, ALCcontext* context, ALCdevice* device, float* gains, float gain);
// Adds a block of sourceChannels-wide frames into outputChannels-wide frames,
// ramping each slot's gain from current to next over rampFrames.
void ALu_MixToOutput(int32_t sourceChannels, const float* block, int32_t outputChannels, float* out,
                     const float* currentGains, const float* newGains, int32_t rampFrames, int32_t firstFrame,
                     int32_t frames);
