// Fuzz target: WAV images in memory. Any input gives 0 or a buffer that lies
// inside the input; nothing is read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Platform/MemoryManager.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"

namespace {

void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i) & 0xFF);
}
std::string Chunk(const char* tag, const std::string& body) {
    std::string c = tag;
    Put(c, uint32_t(body.size()), 4);
    c += body;
    if (body.size() % 2) c += '\0';
    return c;
}
// A RIFF WAVE image of PCM samples in the layout the loader reads.
vnfuzz::Bytes Wave(int channels, int rate, int bits, const std::string& extra) {
    std::string fmt;
    Put(fmt, 1, 2);
    Put(fmt, uint32_t(channels), 2);
    Put(fmt, uint32_t(rate), 4);
    Put(fmt, uint32_t(rate * channels * bits / 8), 4);
    Put(fmt, uint32_t(channels * bits / 8), 2);
    Put(fmt, uint32_t(bits), 2);
    const std::string chunks = Chunk("fmt ", fmt) + extra + Chunk("data", std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
    std::string riff = "RIFF";
    Put(riff, uint32_t(4 + chunks.size()), 4);
    return vnfuzz::FromText(riff + "WAVE" + chunks);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    if (vnfuzz::WriteSeedsIfAsked({Wave(1, 22050, 16, ""), Wave(2, 8000, 8, Chunk("LIST", "INFOabc"))})) exit(0);
    return 0;
}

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
