// The built-in image table and the splash image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ArchiveWriter.h"
#include "ImageFixture.h"
#include "Devize/Devize_Splash.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "GraphicsFixture.h"
#include "Platform/MemoryManager.h"

namespace {
// The image table is global state and the entries test below replaces it, so each test reloads the
// built-in table first.
void InitBuiltin() {
    size_t size = 0;
    const uint8_t* table = EmbeddedImage_BuiltinTable(&size);
    EmbeddedImage_Init(table, size);
}
}  // namespace

TEST(EmbeddedImages, TheTableHoldsItsEighteenImages) {
    InitBuiltin();
    ASSERT_EQ(EmbeddedImage_Count(), kEmbeddedImageCount);
    // A lower bound in bytes at 4 per pixel: fifteen 64x64 images plus one 256x128, leaving out
    // the two smaller images.
    EXPECT_GT(EmbeddedImage_TotalSize(), 15u * 64 * 64 * 4 + 256u * 128 * 4);
    const struct {
        int index, width, height;
    } cases[] = {{0, 64, 64}, {2, 64, 64}, {14, 64, 64}, {15, 256, 128}, {16, 32, 32}, {17, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const int texture = EmbeddedImage_Load(c.index);
        const STextureEntry* slot = GR_Texture_Get(texture);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->width, c.width);
        EXPECT_EQ(slot->height, c.height);
        // One 32-bit pixel per texel, for example 256 * 128 = 32768 for index 15.
        EXPECT_EQ(TexturePixels(texture).size(), size_t(c.width) * c.height);
        GR_Texture_Free(texture);
    }
    // The disk shape is solid at its centre and clear in its corners.
    const int disk = EmbeddedImage_Load(2);
    const std::vector<uint32_t> pixels = TexturePixels(disk);
    ASSERT_EQ(pixels.size(), 64u * 64);
    // Alpha is the top byte: the centre pixel, index 32 * 64 + 32 = 2080, is opaque, and the
    // top-left corner is transparent.
    EXPECT_EQ(pixels[32 * 64 + 32] >> 24, 255u);
    EXPECT_EQ(pixels[0] >> 24, 0u);
    GR_Texture_Free(disk);
}

TEST(EmbeddedImages, AnIndexOutsideTheTableMakesATextureFromNoData) {
    InitBuiltin();
    // One past the last index, a negative one and a far one each still give a texture slot that
    // can be freed, only with width 0.
    for (int index : {kEmbeddedImageCount, -1, 1000}) {
        const int texture = EmbeddedImage_Load(index);
        ASSERT_NE(GR_Texture_Get(texture), nullptr);
        EXPECT_EQ(GR_Texture_Get(texture)->width, 0);
        GR_Texture_Free(texture);
    }
}

TEST(EmbeddedImages, EntriesOutsideTheirTableAreDropped) {
    std::vector<uint8_t> table(4 + 16, 0);
    // A 20-byte table: count 2, then entry 0 with size 8 at offset 12 (ends at 20, fits) and entry
    // 1 with size 1000 at offset 4 (runs past 20). The count stays 2, but only the 8 bytes of
    // entry 0 count toward the total, and entry 1 loads as an empty texture.
    const uint32_t words[] = {2, 8, 12, 1000, 4};  // count, {size, offset} x 2
    memcpy(table.data(), words, sizeof words);
    EmbeddedImage_Init(table.data(), table.size());
    EXPECT_EQ(EmbeddedImage_Count(), 2);
    EXPECT_EQ(EmbeddedImage_TotalSize(), 8u);
    const int texture = EmbeddedImage_Load(1);
    EXPECT_EQ(GR_Texture_Get(texture)->width, 0);
    GR_Texture_Free(texture);
}

TEST(Splash, DecodesOnceIntoAPowerOfTwoTexture) {
    // Starts the GL call log that GLC_Count reads below.
    GraphicsLog_Start();
    const std::vector<uint8_t> bad(64, 0x11);
    DrawSplashScreen(bad.data(), bad.size());
    EXPECT_EQ(Splash_State().texture, nullptr);
    EXPECT_EQ(Splash_State().draws, 0);
    EXPECT_EQ(GLC_Count("glDrawArrays"), 0);
    EXPECT_EQ(GLC_Count("glClear"), 1) << "the display is cleared even when the image does not decode";

    // A 100x50 image of one colour; the texture is rounded up to powers of two, 100 to 128 and 50
    // to 64.
    const std::vector<uint8_t> png = vntools::EncodePNG(100, 50, std::vector<uint32_t>(5000, 0xFF336699u));
    DrawSplashScreen(png.data(), png.size());
    const SSplashState& s = Splash_State();
    ASSERT_NE(s.texture, nullptr);
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.textureWidth, 128);
    EXPECT_EQ(s.textureHeight, 64);
    ASSERT_NE(s.texture->pixels, nullptr);
    EXPECT_EQ(s.texture->pixels[0], 0xFF336699u);
    // Rows are 128 texels wide, so 99 is the last image pixel of row 0 and 100 is padding.
    EXPECT_EQ(s.texture->pixels[99], 0xFF336699u);
    EXPECT_EQ(s.texture->pixels[100], 0u);  // outside the image
    // Top-left vertex: v = 0 at the top edge; bottom-right: the image's share of the texture.
    EXPECT_FLOAT_EQ(s.strip[0], -1.0f);
    EXPECT_FLOAT_EQ(s.strip[1], 1.0f);
    EXPECT_FLOAT_EQ(s.strip[3], 0.0f);
    EXPECT_FLOAT_EQ(s.strip[14], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(s.strip[15], 50.0f / 64.0f);
    const CTexture* texture = s.texture;
    const uint32_t program = s.program;
    EXPECT_NE(program, 0u);
    DrawSplashScreen(nullptr, 0);  // decoded already: the same texture is drawn
    EXPECT_EQ(s.texture, texture);
    // Two draws, both with the decoded image; the undecodable call drew nothing.
    EXPECT_EQ(s.draws, 2);
    EXPECT_EQ(GLC_Count("glDrawArrays"), 2);
    EXPECT_EQ(GLC_Count("glLinkProgram"), 1) << "the program is built once";
    EXPECT_EQ(ShaderManager_BoundProgram(), program) << "bound through the shader manager";

    void* memory = VN_Alloc(32);
    // Freeing releases the texture but keeps the program, and a later call with null is accepted.
    FreeSplash(memory);
    EXPECT_EQ(Splash_State().texture, nullptr);
    EXPECT_EQ(Splash_State().program, program) << "the program serves a later splash";
    FreeSplash(nullptr);
}

TEST(Splash, FramesDoNothingOnThisPlatform) {
    EXPECT_FALSE(Splash_IsAvailable());
    // The frame call hands its argument back unchanged.
    EXPECT_EQ(Splash_DrawFrame(3), 3);
    Runner_SplashFrames();
}
