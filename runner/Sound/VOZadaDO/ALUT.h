// The utility layer: the once-only output start for the whole process, and
// RIFF/WAVE images held in memory turned into AL buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens the default output with a context and makes it current. False when
// already started, when exactly one of the two (command-line) pointers is null,
// or when no context can be made.
bool ALUT_Init(const void* argumentCount, const void* arguments);
// Undoes ALUT_Init; false when it had not run.
bool ALUT_Exit();
// A buffer that points into the image's "data" chunk (the image must outlive
// it); 0 when the image is not 8- or 16-bit mono or stereo PCM, or is damaged.
int32_t ALUT_LoadWAVMemory(const void* image, size_t size);

// The walk of ALUT_LoadWAVMemory without the buffer: where the samples lie and
// their layout. False for the same images it refuses.
struct SWaveImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;  // bytes
    int32_t format = 0;  // AL format
    int32_t frequency = 0;
};
bool ALUT_ParseWAV(const void* image, size_t size, SWaveImage* wave);
