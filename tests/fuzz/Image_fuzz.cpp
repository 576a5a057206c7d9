// Fuzz target: the image decoders the sprite and background loaders choose by
// the leading bytes (JPEG, GIF, else PNG, here also with the texture
// reduction factor). Any input gives null or a block of the size reported;
// nothing is read past the input.
#include <cstdlib>
#include <vector>

#include "ArchiveWriter.h"
#include "FuzzSupport.h"
#include "Graphics/Graphics_Image.h"
#include "ImageWriter.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {
void Check(const uint32_t* pixels, int width, int height) {
    if (!pixels) return;
    if (width <= 0 || height <= 0) abort();
    // Touches the last pixel: the block holds what the size says.
    volatile uint32_t last = pixels[size_t(width) * size_t(height) - 1];
    (void)last;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    std::vector<uint8_t> rgb(6 * 4 * 3), grey(5 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 29);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 17);
    std::vector<uint8_t> indices(4 * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 4);
    std::vector<uint32_t> pixels(6 * 4, 0xFF336699u);
    // A few dozen bytes claiming a canvas of 16,384 a side around one dot, and
    // a dot placed far outside its small canvas.
    const vntools::SGifFrame dot{0, 0, 1, 1, {2}}, farDot{60000, 60000, 1, 1, {1}};
    if (WriteSeedsIfAsked({vntools::EncodeJPEG(6, 4, 3, rgb), vntools::EncodeJPEG(5, 3, 1, grey), vntools::EncodeGIF(4, 3, indices, 1),
                           vntools::EncodeGIF(4, 3, indices, 0), vntools::EncodePNG(6, 4, pixels),
                           vntools::EncodeGIFFrames(16384, 16384, {dot}), vntools::EncodeGIFFrames(4, 4, {farDot, dot})}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        uint32_t* pixels = JPEG_Decode(data, size, &width, &height, 0);
        Check(pixels, width, height);
        VN_Free(pixels);
    } else if (size >= 4 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8') {
        uint32_t* pixels = GIF_Decode(data, size, &width, &height, 0);
        Check(pixels, width, height);
        VN_Free(pixels);
    } else {
        GR_TextureScale = 1 + int(size % 4);
        uint32_t* pixels = LoadPNGToBitmap32(data, size, &width, &height, 1);
        Check(pixels, width, height);
        FreeLoadedPNG(pixels);
        GR_TextureScale = 1;
    }
    return 0;
}
