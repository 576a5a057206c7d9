/*
 * Starts and ends the process's one output context and turns RIFF/WAVE images held in memory into
 * AL buffers. ALUT_Init opens the default device, makes a context current and keeps it in
 * s_context; ALUT_Exit takes that record apart again, device first and context last.
 * ALUT_LoadWAVMemory runs ALUT_ParseWAV over the image, then makes a buffer from the data chunk it
 * found, clearing and checking the AL error latch around each AL call.
 */
#include "Sound/VOZadaDO/ALUT.h"

#include <cstring>

#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALc.h"

namespace {

bool s_initialised = false;
ALCcontext* s_context = nullptr;

// Little-endian reads built from single bytes, so the result does not depend on the host's byte
// order.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Only 8- and 16-bit mono or stereo map to a format; 0 means refused, e.g. 24-bit stereo.
int32_t FormatOf(uint16_t bits, uint16_t channels) {
    if (bits == 8 && channels == 1) return AL_FORMAT_MONO8;
    if (bits == 16 && channels == 1) return AL_FORMAT_MONO16;
    if (bits == 8 && channels == 2) return AL_FORMAT_STEREO8;
    if (bits == 16 && channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}

}  // namespace

bool ALUT_Init(const void* argumentCount, const void* arguments) {
    // Refuses a second start, and a pair where exactly one pointer is null; both null or both set
    // pass.
    if (s_initialised || (argumentCount == nullptr) != (arguments == nullptr)) return false;
    ALCdevice* device = alcOpenDevice();
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device);
    if (context && alcMakeContextCurrent(context)) {
        s_initialised = true;
        s_context = context;
        return true;
    }
    // On failure the context goes before its device, so nothing stays open.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
}

bool ALUT_Exit() {
    if (!s_initialised) return false;
    // The context is made non-current before anything is taken down; its device is read from it
    // while the context still exists.
    alcMakeContextCurrent(nullptr);
    ALCdevice* device = alcGetContextsDevice(s_context);
    // The device's output thread ends before the context it mixes goes.
    alcCloseDevice(device);
    alcDestroyContext(s_context);
    s_context = nullptr;
    s_initialised = false;
    return true;
}

bool ALUT_ParseWAV(const void* image, size_t size, SWaveImage* wave) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    // Every read below is of bytes the checks before it put inside the image.
    while (size - at >= 8) {
        const uint8_t* header = bytes + at;
        const uint32_t length = U32(header + 4);
        const size_t payload = at + 8;
        // Compared as a subtraction so a huge length cannot overflow payload + length; a chunk
        // running past the image refuses it.
        if (length > size - payload) return false;
        if (memcmp(header, "fmt ", 4) == 0) {
            // fmt must hold at least 16 bytes with format tag 1 (PCM); bits per sample sit at
            // offset 14.
            if (length < 16 || U16(bytes + payload) != 1) return false;
            channels = U16(bytes + payload + 2);
            rate = U32(bytes + payload + 4);
            bits = U16(bytes + payload + 14);
            haveFormat = true;
        } else if (memcmp(header, "data", 4) == 0) {
            // A data chunk before any fmt is refused; chunks after data are never read.
            if (!haveFormat) return false;
            const int32_t format = FormatOf(bits, channels);
            // Rate and length capped at 0x7FFFFFFF so the int32 casts here and in
            // ALUT_LoadWAVMemory stay non-negative.
            if (format == 0 || rate == 0 || rate > 0x7FFFFFFF || length > 0x7FFFFFFF) return false;
            wave->data = bytes + payload;
            wave->size = length;
            wave->format = format;
            wave->frequency = int32_t(rate);
            return true;
        }
        // The payload, then its pad byte when the length is odd.
        const size_t next = payload + length + (length & 1);
        // A missing pad byte after an odd final chunk refuses the image.
        if (next > size) return false;
        at = next;
    }
    return false;
}

int32_t ALUT_LoadWAVMemory(const void* image, size_t size) {
    SWaveImage wave;
    if (!ALUT_ParseWAV(image, size, &wave)) return 0;
    // Clears any earlier error so the check after alGenBuffers sees only its own.
    alGetError();
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    alBufferData(buffer, wave.format, wave.data, int32_t(wave.size), wave.frequency);
    if (alGetError() != AL_NO_ERROR) {
        // A failed upload deletes the new buffer, so every failure answers 0 and leaves nothing
        // behind.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}
