// PNG decoding through libpng: sizes from the header, pixels, and refused input.
#include <gtest/gtest.h>

#include <vector>

#include "ArchiveWriter.h"
#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/MemoryManager.h"

TEST(PNG, DecodesToRGBAPixelsInMemoryOrder) {
    std::vector<uint32_t> pixels(6 * 3);
    // Pixel i is alpha 0x80 over i times 0x010203, so each pixel differs; pixel 5, for example, is
    // 0x80050A0F.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | uint32_t(i * 0x010203);
    const std::vector<uint8_t> png = vntools::EncodePNG(6, 3, pixels);
    int w = 0, h = 0;
    // The size comes from the header alone, before any pixel data is decoded.
    ASSERT_TRUE(PNG_ReadSize(png.data(), png.size(), &w, &h));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    uint32_t* decoded = PNG_Decode(png.data(), png.size(), &w, &h);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(decoded, decoded + 18), pixels);
    // A buffer from PNG_Decode is released with VN_Free, and one from the loader's entry with
    // FreeLoadedPNG.
    VN_Free(decoded);
    // The loader's entry decodes through libpng too.
    uint32_t* viaStub = LoadPNGToBitmap32(png.data(), png.size(), &w, &h, 0);
    ASSERT_NE(viaStub, nullptr);
    EXPECT_EQ(viaStub[5], pixels[5]);
    FreeLoadedPNG(viaStub);
}

TEST(PNG, RefusedInputGivesNothing) {
    const std::vector<uint8_t> good = vntools::EncodePNG(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    // Each of these must give nullptr and write 0 to both sizes; they start at -1 so a size left
    // unwritten shows as a failure.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),              // signature only
        std::vector<uint8_t>(good.begin(), good.begin() + 40),             // header, no data
        std::vector<uint8_t>(good.begin(), good.end() - 20),               // data cut
        std::vector<uint8_t>(good.size(), 0x55),                           // not a PNG
    };
    std::vector<uint8_t> corrupt = good;
    corrupt[good.size() / 2] ^= 0xFF;  // damaged compressed data
    bad.push_back(corrupt);
    std::vector<uint8_t> huge = good;
    // Byte 16 is the first byte of the big-endian IHDR width, after the 8-byte signature and the
    // chunk's length and type, so the width becomes at least 0x7F000000.
    huge[16] = 0x7F;  // width far above the limit
    bad.push_back(huge);
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        int w = -1, h = -1;
        EXPECT_EQ(PNG_Decode(bad[i].data(), bad[i].size(), &w, &h), nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    int w, h;
    // The header alone is enough to refuse the oversized width.
    EXPECT_FALSE(PNG_ReadSize(huge.data(), huge.size(), &w, &h));
}

TEST(PNG, RawBlocksAreImagesToo) {
    // After the "RAW " tag come width 2 and height 1 as 32-bit words, four zero bytes, then two
    // pixels of four bytes each.
    std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    int w = 0, h = 0;
    ASSERT_TRUE(Texture_ReadImageSize(raw.data(), raw.size(), &w, &h));
    uint32_t* pixels = Texture_DecodeImage(raw.data(), raw.size(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    // The second pixel's bytes 5, 6, 7, 8 read as one word give 0x08070605.
    EXPECT_EQ(pixels[1], 0x08070605u);
    VN_Free(pixels);
    raw.pop_back();  // one byte short of its pixels
    EXPECT_FALSE(Texture_ReadImageSize(raw.data(), raw.size(), &w, &h));
    EXPECT_EQ(Texture_DecodeImage(raw.data(), raw.size(), &w, &h), nullptr);
}
