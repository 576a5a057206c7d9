// Fuzz target: PNG images in memory. Any input gives null or a block of the
// size it reports; nothing is read past the input.
#include <cstring>
#include <vector>

#include "ArchiveWriter.h"
#include "FuzzSupport.h"
#include "Graphics/Graphics_PNG.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    std::vector<uint32_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x10203);
    if (WriteSeedsIfAsked({vntools::EncodePNG(5, 3, pixels), vntools::EncodePNG(1, 1, {0x80FFFFFFu})})) exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    uint32_t* pixels = PNG_Decode(data, size, &width, &height);
    if (!pixels) return 0;
    if (width <= 0 || height <= 0) abort();
    // Touches the last pixel: the block holds what the size says.
    volatile uint32_t last = pixels[size_t(width) * size_t(height) - 1];
    (void)last;
    VN_Free(pixels);
    return 0;
}
