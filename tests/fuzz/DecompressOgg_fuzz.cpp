// Fuzz target: Ogg Vorbis data decoded whole and read for its information.
// Any input gives 0 or a buffer; the memory callbacks never read outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"

// Seeds: the Ogg tones the audio tests play (encoded at build time), and a
// bare page header.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::vector<vnfuzz::Bytes> seeds = {vnfuzz::FromText("OggS")};
#ifdef VN_OGG_FIXTURES
    for (const char* name : {"/tone440_mono.ogg", "/loop440_stereo.ogg"}) {
        std::ifstream in(std::string(VN_OGG_FIXTURES) + name, std::ios::binary);
        vnfuzz::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) seeds.push_back(std::move(bytes));
    }
#endif
    if (vnfuzz::WriteSeedsIfAsked(seeds)) exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        ALC_SetOutput(EALCOutput::Pump);
        return ALUT_Init(nullptr, nullptr);
    }();
    if (!ready) abort();
    SAudioAsset sound;
    sound.fileName = "fuzz.ogg";
    sound.compressed = true;
    sound.compressedData = data;
    sound.compressedSize = int32_t(size > 0x7fffffff ? 0x7fffffff : size);
    int32_t buffer = DecompressOgg(&sound);
    if (buffer != 0) {
        alBufferOwnData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    Ogg_ReadSoundInfo(&sound);
    return 0;
}
