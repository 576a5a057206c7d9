// Texture objects: creation from image headers and sizes, uploads with and
// without mip levels by the stage's mip mode, region updates, render targets
// and the framebuffer stack. GL is off and logged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ArchiveWriter.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_TexturesM.h"
#include "GraphicsFixture.h"

namespace {

// Builds an image in the "RAW " layout the tests feed to CTexture::Create: the four tag bytes,
// then width, height and format as 4-byte little-endian words, then one pixel per texel filled
// with 0x80. Format 1 takes 2 bytes a pixel and any other 4, so Raw(4, 2, 1) is 4 + 12 + 16 = 32
// bytes.
std::vector<uint8_t> Raw(int w, int h, int format) {
    std::vector<uint8_t> b = {'R', 'A', 'W', ' '};
    for (uint32_t v : {uint32_t(w), uint32_t(h), uint32_t(format)})
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    // The size_t casts make the pixel-byte count a size_t product instead of an int one.
    b.resize(b.size() + size_t(w) * size_t(h) * (format == 1 ? 2 : 4), 0x80);
    return b;
}

// glTexImage2D calls as {level, width, height}.
std::vector<std::vector<int>> TexImages() {
    size_t n = 0;
    const SGLCall* log = GLC_Log(&n);
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < n; ++i)
        if (strcmp(log[i].name, "glTexImage2D") == 0) out.push_back({int(log[i].args[0]), int(log[i].args[1]), int(log[i].args[2])});
    return out;
}

// Each test starts a fresh GL call log. TearDown frees every texture passed through Keep and
// resets GR_Caps, so a test that changes npot or maxTextureSize leaves no trace in the next.
class Textures : public testing::Test {
protected:
    void SetUp() override { GraphicsLog_Start(); }
    void TearDown() override {
        for (CTexture* t : made) CTexture::Free(t);
        GR_Caps = SGLCapabilities{};
    }
    // Returns its argument, so a Create call can be wrapped in place and still be freed in
    // TearDown.
    CTexture* Keep(CTexture* t) {
        made.push_back(t);
        return t;
    }
    std::vector<CTexture*> made;
};

}  // namespace

// Each case gives a buffer and the size, format and bits per pixel Create should report for it,
// plus the texture flags. None of the textures may have GL storage, and no glTexImage2D may appear
// in the log.
TEST_F(Textures, CreatingOverDataReadsOnlyTheHeader) {
    const std::vector<uint8_t> png = vntools::EncodePNG(6, 3, std::vector<uint32_t>(18, 0xFFFFFFFFu));
    const std::vector<uint8_t> raw16 = Raw(4, 2, 1), raw32 = Raw(4, 2, 0);
    // A 52-byte header plus 32 bytes of data, with height at byte 4, width at byte 8 and the tag
    // at byte 44.
    std::vector<uint8_t> pvr(52 + 32, 0);
    pvr[4] = 8;  // height
    pvr[8] = 16; // width
    memcpy(&pvr[44], "PVR!", 4);
    const std::vector<uint8_t> junk(64, 0x33);
    struct Case {
        const std::vector<uint8_t>* data;
        int flags, w, h, format, bits;
        uint32_t textureFlags;
    } cases[] = {
        {&png, 0, 6, 3, 6, 32, 0x02}, {&raw16, 1, 4, 2, 11, 16, 0}, {&raw32, 1, 4, 2, 6, 32, 0}, {&pvr, 1, 16, 8, 6, 32, 0},
        {&junk, 1, 0, 0, 9, 16, 0},
    };
    for (const Case& c : cases) {
        STextureInfo info;
        // Kept at once, so the texture is freed even if an expectation below fails.
        CTexture* t = Keep(CTexture::Create(c.data->data(), int(c.data->size()), &info, 9, c.flags));
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(t->flags, c.textureFlags);
        EXPECT_FALSE(t->HasGL());
    }
    EXPECT_TRUE(TexImages().empty());
}

// Each case sets npot, makes a blank texture and checks the stored size. Without npot, 3000x100
// becomes 2048x128 and 1x5 becomes 1x8, while with npot the size is kept. A zero width gives 0x0.
TEST_F(Textures, BlankSizesRoundToPowersOfTwoUnlessTheDeviceTakesAnySize) {
    GR_Caps.maxTextureSize = 4096;
    struct Case {
        bool npot;
        int w, h, ew, eh;
    } cases[] = {{false, 3000, 100, 2048, 128}, {true, 3000, 100, 3000, 100}, {false, 1, 5, 1, 8}, {false, 0, 5, 0, 0}};
    for (const Case& c : cases) {
        GR_Caps.npot = c.npot;
        CTexture* t = Keep(CTexture::CreateBlank(c.w, c.h, 1, 0, 6));
        EXPECT_EQ(t->width, c.ew);
        EXPECT_EQ(t->height, c.eh);
    }
    // A 0x0 blank texture still answers 1 to SetPixels with 2x2 pixels.
    EXPECT_EQ(Keep(CTexture::CreateBlank(0, 0, 1, 0, 6))->SetPixels(0, 2, 2, std::vector<uint32_t>(4, 1).data()), 1);
    // Sizes no image can have are refused before any memory is asked for.
    EXPECT_EQ(CTexture::CreateFromPixels(nullptr, 1 << 30, 1 << 30), nullptr);
    EXPECT_EQ(CTexture::CreateFromPixels(nullptr, -4, 4), nullptr);
}

// A 4x1 texture with mips enabled uploads three levels, each halving the width down to 1: {0,4,1},
// {1,2,1}, {2,1,1}.
TEST_F(Textures, MipLevelsAverageAndFollowTheStageMipMode) {
    const uint32_t row[4] = {0x00000010u, 0x00000030u, 0x00000050u, 0x00000070u};
    CTexture* t = Keep(CTexture::CreateFromPixels(row, 4, 1));
    ASSERT_TRUE(t->HasGL());
    // Clearing after creation leaves only the uploads made by binding in the log.
    GLC_ClearLog();
    g_GPUState.SetSamplerState(0, SS_MIPENABLE, 1);
    g_GPUState.Apply();
    TexturesM_SetTexture(0, t);
    EXPECT_EQ(TexImages(), (std::vector<std::vector<int>>{{0, 4, 1}, {1, 2, 1}, {2, 1, 1}}));
    EXPECT_TRUE(t->flags & TEXTURE_MIPS_PRESENT);
    // Turning mips off re-uploads the base level alone.
    GLC_ClearLog();
    g_GPUState.SetSamplerState(0, SS_MIPENABLE, 0);
    g_GPUState.Apply();
    // Unbinding first makes the next bind a real change of texture, which is where the mip mode is
    // compared with the texture's flags.
    TexturesM_SetTexture(0, nullptr);
    TexturesM_SetTexture(0, t);
    EXPECT_EQ(TexImages(), (std::vector<std::vector<int>>{{0, 4, 1}}));
    EXPECT_FALSE(t->flags & TEXTURE_MIPS_PRESENT);
    // Binding it again issues nothing and counts no bind.
    GLC_ClearLog();
    // Counted before the repeat bind, so an unchanged count shows the bind was skipped.
    const uint32_t binds = TexturesM_BindCount();
    TexturesM_SetTexture(0, t);
    EXPECT_EQ(GLC_Count("glBindTexture"), 0);
    EXPECT_EQ(TexturesM_BindCount(), binds);
}

// A 16-bit raw page bound with mips on uploads only its 4x4 base level, and GetSourcePixels
// returns null and clears the decoded flag.
TEST_F(Textures, RawSixteenBitPagesNeverGetMipsNorReadBack) {
    const std::vector<uint8_t> raw = Raw(4, 4, 1);
    CTexture* t = Keep(CTexture::Create(raw.data(), int(raw.size()), nullptr, 6, 1));
    g_GPUState.SetSamplerState(0, SS_MIPENABLE, 1);
    g_GPUState.Apply();
    GLC_ClearLog();
    TexturesM_SetTexture(0, t);
    EXPECT_EQ(TexImages(), (std::vector<std::vector<int>>{{0, 4, 4}}));
    bool decoded = true;
    EXPECT_EQ(t->GetSourcePixels(&decoded), nullptr);
    EXPECT_FALSE(decoded);
}

// The PVR header gives an 8x8 size but the data does not upload: texture a stays without GL, and
// stage 0 draws the default texture. The junk buffer logs one "Unknown texture format" line
// showing its first bytes. Binding a to two stages logs at most one PVRTC line.
TEST_F(Textures, UnreadableDataLogsAndDrawsTheDefaultTexture) {
    LogLines log;
    std::vector<uint8_t> pvr(52 + 32, 0);
    pvr[4] = pvr[8] = 8;
    memcpy(&pvr[44], "PVR!", 4);
    const std::vector<uint8_t> junk(64, 0x33);
    CTexture* a = Keep(CTexture::Create(pvr.data(), int(pvr.size()), nullptr, 6, 1));
    CTexture* b = Keep(CTexture::Create(junk.data(), int(junk.size()), nullptr, 6, 1));
    TexturesM_SetTexture(0, a);
    TexturesM_SetTexture(1, a);
    TexturesM_SetTexture(2, b);
    EXPECT_FALSE(a->HasGL());
    EXPECT_EQ(TexturesM_StageTexture(0), TexturesM_DefaultTexture());
    EXPECT_EQ(log.Count("FAILED: Unknown texture format. 33333333"), 1);
    int pvrLines = 0;
    for (const std::string& l : LogLines::Lines()) pvrLines += l.find("PVRTC") != std::string::npos;
    EXPECT_LE(pvrLines, 1);
}

// Each case expects UpdateRegion to return 1 and checks the rectangle sent to glTexSubImage2D.
// (-2,-1,4,3) on 4x4 is cut to x 0..2, y 0..2, so {0,0,2,2}, and (3,3,9,9) keeps one texel. A
// region wholly outside, left (-5) or starting at the edge (4), sends nothing.
TEST_F(Textures, RegionUpdatesAreClampedToTheStorage) {
    CTexture* t = Keep(CTexture::CreateFromPixels(std::vector<uint32_t>(16, 0).data(), 4, 4));
    struct Case {
        int x, y, w, h;
        std::vector<double> sent;  // x, y, w, h of glTexSubImage2D; empty for none
    } cases[] = {{1, 1, 2, 2, {1, 1, 2, 2}}, {-2, -1, 4, 3, {0, 0, 2, 2}}, {3, 3, 9, 9, {3, 3, 1, 1}}, {-5, 0, 2, 2, {}}, {4, 0, 2, 2, {}}};
    for (const Case& c : cases) {
        GLC_ClearLog();
        EXPECT_EQ(CTexture::UpdateRegion(t, c.x, c.y, c.w, c.h), 1);
        size_t n = 0;
        const SGLCall* log = GLC_Log(&n);
        std::vector<double> sent;
        for (size_t i = 0; i < n; ++i)
            if (strcmp(log[i].name, "glTexSubImage2D") == 0) sent.assign(log[i].args, log[i].args + 4);
        EXPECT_EQ(sent, c.sent) << c.x << "," << c.y;
    }
    // A null texture returns 0.
    EXPECT_EQ(CTexture::UpdateRegion(nullptr, 0, 0, 1, 1), 0);
}

TEST_F(Textures, FramebufferStackHoldsOneHundredEntries) {
    // Flag 0x02 asks for a render target. 0xFFFFFFFF marks a texture with no framebuffer.
    CTexture* target = Keep(CTexture::CreateBlank(64, 32, 1, 0x02, 6));
    ASSERT_NE(target->framebuffer, 0xFFFFFFFFu);
    // Stage 1 with nothing pushed returns 0, and stage 0 after one push returns 1.
    EXPECT_EQ(TexturesM_SetRenderTarget(1, target), 0);
    ASSERT_EQ(TexturesM_PushFramebuffer(), 1);
    ASSERT_EQ(TexturesM_SetRenderTarget(0, target), 1);
    int w, h;
    TexturesM_TargetSize(&w, &h);
    // Packs both sizes into one number for a single check: 64 * 1000 + 32 = 64032.
    EXPECT_EQ(w * 1000 + h, 64032);
    // The sign is -1 while a texture target is current and 1 again once the display is back.
    EXPECT_EQ(TexturesM_RenderTargetSign(), -1);
    EXPECT_EQ(TexturesM_CurrentFramebuffer(), target->framebuffer);
    EXPECT_EQ(TexturesM_PopFramebuffer(), 1);
    EXPECT_EQ(TexturesM_RenderTargetSign(), 1);
    TexturesM_TargetSize(&w, &h);
    EXPECT_EQ(w * 1000 + h, kTestDisplayWidth * 1000 + kTestDisplayHeight);
    // Popping an empty stack returns 0.
    EXPECT_EQ(TexturesM_PopFramebuffer(), 0);
    // From empty, 99 pushes succeed and the 100th returns 0; the loop after pops back to depth 0.
    for (int i = 0; i < 99; ++i) ASSERT_EQ(TexturesM_PushFramebuffer(), 1) << i;
    EXPECT_EQ(TexturesM_PushFramebuffer(), 0);
    while (TexturesM_PopFramebuffer()) {}
    EXPECT_EQ(TexturesM_FramebufferDepth(), 0);
}
