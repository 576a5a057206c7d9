// Fuzz target: WAV images in memory. Any input gives 0 or a buffer that lies
// inside the input; nothing is read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        ALC_SetOutput(EALCOutput::Pump);
        return ALUT_Init(nullptr, nullptr);
    }();
    if (!ready) abort();
    SWaveImage wave;
    if (ALUT_ParseWAV(data, size, &wave) && (wave.data < data || wave.data + wave.size > data + size)) abort();
    int32_t buffer = ALUT_LoadWAVMemory(data, size);
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    return 0;
}
