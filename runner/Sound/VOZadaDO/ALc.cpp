/*
 * Picks and opens the audio output, drops to a null device when the chosen one cannot be brought
 * up, and passes the device, capture and pump calls on to the device's own methods. ALC_SetOutput
 * stores its choices in file-level statics, and only alcOpenDevice reads them, so they must be set
 * before the device opens. Every open goes through BringUp in a fixed order: open, speaker setup,
 * reset, start. Capture uses one device, created on first request and shared by every caller.
 */
#include "Sound/VOZadaDO/ALc.h"

#include "Platform/DebugConsole.h"
#include "Sound/VOZadaDO/ALC_Backends.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "Sound/VOZadaDO/ALu.h"

namespace {

// Read only when alcOpenDevice runs; changing these later does not affect a device that is already
// open.
EALCOutput s_output = EALCOutput::SDL;
int32_t s_requestedRate = 44100;
int32_t s_pumpFormat = AL_FORMAT_STEREO16;
ALCdevice* s_capture = nullptr;  // created once, never deleted

// open, speakers, reset, start: false at the first step that fails.
bool BringUp(ALCdevice* device) {
    if (!device->openPlayback("null")) return false;
    // Before resetPlayback, so the table is built for the default format.
    ALu_SetupSpeakers(device);
    // Short-circuit order: the device is started only if the reset succeeds.
    return device->resetPlayback() && device->startPlayback();
}

}  // namespace

void ALC_SetOutput(EALCOutput output, int32_t requestedRate, int32_t pumpFormat) {
    s_output = output;
    // A rate of zero or below becomes 44100; for example, -1 is stored as 44100.
    s_requestedRate = requestedRate > 0 ? requestedRate : 44100;
    // Any format other than AL_FORMAT_STEREO_FLOAT32 becomes AL_FORMAT_STEREO16.
    s_pumpFormat = pumpFormat == AL_FORMAT_STEREO_FLOAT32 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16;
}

EALCOutput ALC_GetOutput() { return s_output; }

ALCdevice* alcOpenDevice() {
    ALCdevice* device = s_output == EALCOutput::Pump ? ALCdevice_pump_New(s_requestedRate, s_pumpFormat)
                                                     : ALCdevice_sdl_New(s_requestedRate);
    // A device that fails is deleted and a null device is brought up in its place. That second
    // BringUp's result is ignored, so the caller always gets a device back.
    if (BringUp(device)) return device;
    delete device;
    g_pDebugConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    device = ALCdevice_null_New();
    BringUp(device);
    return device;
}

bool alcCloseDevice(ALCdevice* device) {
    // A null device counts as closed. Playback is stopped before it is closed.
    if (!device) return true;
    device->stopPlayback();
    device->closePlayback();
    delete device;
    return true;
}

void alcGetIntegerv(ALCdevice* device, int32_t param, int32_t size, int32_t* out) {
    if (param != ALC_CAPTURE_SAMPLES) {
        g_pDebugConsole->Output("VOZadaDo alcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    // Only ALC_CAPTURE_SAMPLES is answered, and only into out[0]. For any other parameter, out is
    // left untouched.
    if (size >= 1 && out && device) out[0] = device->availableSamples();
}

const char* alcGetString(ALCdevice* device, int32_t param) {
    switch (param) {
        case ALC_DEVICE_SPECIFIER: return device ? "VOZadaDO Device" : nullptr;
        case ALC_CAPTURE_DEVICE_SPECIFIER:
            // The list: names each ended by a zero byte, then an empty name.
            if (!device) return "default\0";
            g_pDebugConsole->Output("VOZadaDo alcGetString currently does not support getting the name of a device\n");
            return nullptr;
        default:
            g_pDebugConsole->Output("VOZadaDo alcGetIntegerv currently does not support parameter %d\n", param);
            return nullptr;
    }
}

ALCdevice* alcCaptureOpenDevice() {
    // alcCaptureCloseDevice stops and closes this device but does not delete it, so the next open
    // returns the same object.
    if (!s_capture) s_capture = ALCcapture_sdl_New();
    return s_capture;
}

void alcCaptureStart(ALCdevice* device) {
    if (device) device->startRecording();
}

void alcCaptureStop(ALCdevice* device) {
    if (device) device->stopRecording();
}

bool alcCaptureCloseDevice(ALCdevice* device) {
    if (device) {
        device->stopRecording();
        device->closeRecording();
    }
    return true;
}

void alcCaptureSamples(ALCdevice* device, int16_t* out, int32_t count) {
    if (device && out && count > 0) device->captureSamples(out, count);
}

int32_t ALC_DeviceFormat(const ALCdevice* device) { return device ? device->format : 0; }
uint32_t ALC_DeviceFrequency(const ALCdevice* device) { return device ? device->frequency : 0; }

int32_t ALC_PumpCurrent(int64_t now) {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = alcGetContextsDevice(context);
    // Answers 0 frames when no context is current or its device is not a pump.
    return ALC_IsPump(device) ? ALC_PumpToTime(device, now) : 0;
}

bool ALC_RestartCurrent() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    // With no current context, or one without a device, there is nothing to restart.
    if (!device) return false;
    if (device->restartPlayback()) return true;
    g_pDebugConsole->Output("Could not open the audio output again\n");
    return false;
}
