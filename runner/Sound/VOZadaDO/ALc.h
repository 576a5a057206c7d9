// Devices: opening the output with its fallback, closing it, the device queries,
// capture, and the pump back end that headless runs and tests drive by hand.
#pragma once
#include <cstdint>

#include "Sound/VOZadaDO/AL.h"

struct ALCdevice;

// Where alcOpenDevice sends sound. SDL: the desktop's audio output, float stereo
// at the rate SDL grants. Pump: no thread and no device; frames are mixed only
// when pumped (headless runs, tests), so runs repeat exactly.
enum class EALCOutput { SDL, Pump };
// Chosen by the shell before the device opens. The requested rate is what SDL
// is asked for and what the pump runs at; the pump's format is
// AL_FORMAT_STEREO16 or AL_FORMAT_STEREO_FLOAT32.
void ALC_SetOutput(EALCOutput output, int32_t requestedRate = 44100, int32_t pumpFormat = AL_FORMAT_STEREO16);
EALCOutput ALC_GetOutput();

// Never fails: when the output cannot be opened it logs so and answers a null
// device that mixes on its own thread in real time and discards the sound.
ALCdevice* alcOpenDevice();
bool alcCloseDevice(ALCdevice* device);
void alcGetIntegerv(ALCdevice* device, int32_t param, int32_t size, int32_t* out);
const char* alcGetString(ALCdevice* device, int32_t param);

// The last device to let go of SDL's audio ends it on a thread of its own (it
// waits on SDL's device watcher); this waits for that end. Whatever asks SDL
// about audio devices, or ends SDL's events, calls it first.
void ALC_FinishAudioEnding();

// The one capture device (16-bit mono at 16000 Hz), created on first use.
ALCdevice* alcCaptureOpenDevice();
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
bool alcCaptureCloseDevice(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, int16_t* out, int32_t count);

// Output format and rate of a device (for the shell and tests).
int32_t ALC_DeviceFormat(const ALCdevice* device);
uint32_t ALC_DeviceFrequency(const ALCdevice* device);
bool ALC_IsPump(const ALCdevice* device);

// Pump back end. Render mixes frames into out (device format; null discards
// them) and advances the sources; false when the device is not a pump.
bool ALC_PumpRender(ALCdevice* device, void* out, int32_t frames);
// Mixes the frames the clock advanced since the previous call (rate x elapsed
// microseconds / 1000000, the remainder carried to the next call); the first
// call only sets the starting time. Answers the frames mixed.
int32_t ALC_PumpToTime(ALCdevice* device, int64_t now);
// The same on the current context's device, when it is a pump.
int32_t ALC_PumpCurrent(int64_t now);
// Opens the current context's output again on the system's default device
// (the device in use went away and another one came); false when it cannot,
// and the sound stays unheard. A pump has nothing to open: true.
bool ALC_RestartCurrent();
