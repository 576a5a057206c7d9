// GIF recordings of real surfaces on the headless context, decoded back with
// giflib: the file's version, frames, palettes, delays, loop blocks and the
// raster of known surfaces with and without quantising; the ids and the
// refusals.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Function/Function_GifFrames.h"
#include "Function/Function_Misc.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "GraphicsFixture.h"
#include "IO/iPad/LoadSave.h"

namespace {

SValue R(double d) { return SValue::Real(d); }

// RGBA words as the surfaces hold them (red in the low byte).
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
// Their fixed-palette indices: r * 32 + g * 4 + b with 8, 8 and 4 levels.
constexpr int kRedIndex = 224, kGreenIndex = 28, kBlueIndex = 3;

void Register() {
    static const bool registered = [] {
        g_ArchiveGeneration2 = true;
        InitMiscFunctions();
        return true;
    }();
    (void)registered;
}

// A surface holding the pixels, top row first.
int32_t SurfaceWith(int w, int h, const std::vector<uint32_t>& pixels) {
    const int32_t s = GR_Surface_Create(w, h, -1);
    EXPECT_GE(s, 0);
    GR_Texture_UpdateRegion(pixels.data(), GR_Texture_GetGLObject(GR_Surface_Get(s)->texture), 0, 0, w, h);
    return s;
}

// Red with a green top-left quarter.
int32_t QuarterSurface(int side) {
    std::vector<uint32_t> pixels(size_t(side * side), kRed);
    for (int y = 0; y < side / 2; ++y)
        for (int x = 0; x < side / 2; ++x) pixels[size_t(y * side + x)] = kGreen;
    return SurfaceWith(side, side, pixels);
}

struct SMemoryReader {
    const uint8_t* data;
    size_t size, at;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<SMemoryReader*>(gif->UserData);
    const size_t n = std::min(size_t(count), r->size - r->at);
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
    return int(n);
}

// A decoded recording that closes itself.
struct SDecoded {
    explicit SDecoded(const std::vector<uint8_t>& bytes) : bytes(bytes) {
        SMemoryReader reader{this->bytes.data(), this->bytes.size(), 0};
        int error = 0;
        gif = DGifOpen(&reader, ReadMemory, &error);
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~SDecoded() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
    int Pixel(int frame, int x, int y) const {
        const SavedImage& image = gif->SavedImages[frame];
        return image.RasterBits[size_t(y) * size_t(image.ImageDesc.Width) + size_t(x)];
    }
    int Delay(int frame) const {
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, frame, &gcb);
        return gcb.DelayTime;
    }
    std::vector<uint8_t> bytes;
    GifFileType* gif = nullptr;
};

std::vector<uint8_t> BufferBytes(int32_t buffer) {
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return {};
    return std::vector<uint8_t>(b->Data(), b->Data() + b->GetPosition());
}

struct GifRecording : testing::Test {
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        Register();
        ResetErrorRoad();
        area = std::filesystem::temp_directory_path() / ("vn_gifrecording_" + std::to_string(getpid()));
        std::filesystem::remove_all(area);
        std::filesystem::create_directories(area);
        LoadSave_SetDirectories(area.string().c_str(), area.string().c_str());
    }
    void TearDown() override {
        GR_Surface_FreeAll();
        Buffer_FreeAll();
        ResetErrorRoad();
        std::filesystem::remove_all(area);
        LoadSave_SetDirectories("", "");
    }
    std::filesystem::path area;
};

}  // namespace

// Two fixed-palette frames of a 16 x 16 surface in a 32 x 24 recording on a
// blue background, the second shifted ten columns right by a negative offset.
TEST_F(GifRecording, FixedPaletteFramesDecodeWithTheirBlocksAndRaster) {
    const int32_t surface = QuarterSurface(16);
    const int32_t gif = int32_t(CallReal("gif_open", {R(32), R(24), R(0xFF0000)}));
    ASSERT_GE(gif, 0);
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(70000), R(0), R(0), R(0)}), 0);
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(5), R(-10), R(0), R(0)}), 0);
    const int32_t buffer = int32_t(CallReal("gif_save_buffer", {R(gif)}));
    ASSERT_GE(buffer, 0);
    const SDecoded decoded(BufferBytes(buffer));
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_GE(decoded.bytes.size(), 6u);
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.begin() + 6), "GIF89a");
    const GifFileType* g = decoded.gif;
    EXPECT_EQ(g->SWidth, 32);
    EXPECT_EQ(g->SHeight, 24);
    EXPECT_EQ(g->SBackGroundColor, kBlueIndex);
    ASSERT_EQ(g->ImageCount, 2);
    EXPECT_EQ(decoded.Delay(0), 70000 - 65536);
    EXPECT_EQ(decoded.Delay(1), 5);
    for (int f = 0; f < 2; ++f) {
        const SavedImage& image = g->SavedImages[f];
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
        ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, 256);
        const GifColorType c = image.ImageDesc.ColorMap->Colors[kRedIndex];
        EXPECT_EQ(c.Red, 7 * 32 + 15);
        EXPECT_EQ(c.Green, 15);
        EXPECT_EQ(c.Blue, 31);
        ASSERT_EQ(image.ExtensionBlockCount, 3) << "frame " << f;
        EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(image.ExtensionBlocks[0].Bytes), size_t(image.ExtensionBlocks[0].ByteCount)),
                  "NETSCAPE2.0");
        EXPECT_EQ(image.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
        ASSERT_EQ(image.ExtensionBlocks[1].ByteCount, 3);
        EXPECT_EQ(image.ExtensionBlocks[1].Bytes[0], 1);
        EXPECT_EQ(image.ExtensionBlocks[2].Function, GRAPHICS_EXT_FUNC_CODE);
    }
    struct Case {
        int frame, x, y, index;
    } cases[] = {
        {0, 2, 2, kGreenIndex},  {0, 12, 12, kRedIndex}, {0, 12, 2, kRedIndex}, {0, 20, 2, kBlueIndex}, {0, 2, 20, kBlueIndex},
        {1, 2, 2, kBlueIndex},   {1, 9, 2, kBlueIndex},  {1, 12, 2, kGreenIndex}, {1, 25, 12, kRedIndex}, {1, 27, 2, kBlueIndex},
        {1, 12, 17, kBlueIndex},
    };
    for (const Case& c : cases) EXPECT_EQ(decoded.Pixel(c.frame, c.x, c.y), c.index) << c.frame << " @" << c.x << "," << c.y;

    // The saved recording is gone; its id is the next one handed out.
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(1)}), -1);
    EXPECT_EQ(CallReal("gif_save_buffer", {R(gif)}), -1);
    EXPECT_EQ(CallReal("gif_open", {R(8), R(8)}), gif);
}

// One colour over a frame quantises to one palette row holding that colour,
// the reserved row learnt from the first pixel.
TEST_F(GifRecording, QuantisedFrameOfOneColourUsesOneExactRow) {
    constexpr uint32_t kTeal = 0xFF907020u;  // red 0x20, green 0x70, blue 0x90
    const int32_t surface = SurfaceWith(40, 30, std::vector<uint32_t>(40 * 30, kTeal));
    const int32_t gif = int32_t(CallReal("gif_open", {R(40), R(30)}));
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(2)}), 0);
    const SDecoded decoded(BufferBytes(int32_t(CallReal("gif_save_buffer", {R(gif)}))));
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_EQ(decoded.gif->ImageCount, 1);
    const int index = decoded.Pixel(0, 0, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(decoded.Pixel(0, x, y), index) << x << "," << y;
    const GifColorType c = decoded.gif->SavedImages[0].ImageDesc.ColorMap->Colors[index];
    EXPECT_EQ(c.Red, 0x20);
    EXPECT_EQ(c.Green, 0x70);
    EXPECT_EQ(c.Blue, 0x90);
}

// A quantised frame of eight coloured stripes keeps its colours close, and
// the file is written to the save area with the recording's buffer freed.
TEST_F(GifRecording, QuantisedStripesSavedToAFile) {
    auto colourOf = [](int x) { return 0xFF000000u | uint32_t((x / 8) * 32) | uint32_t(255 - (x / 8) * 30) << 8 | 0x40u << 16; };
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = colourOf(x);
    const int32_t surface = SurfaceWith(64, 64, pixels);
    const int buffersBefore = Buffer_CountLive();
    const int32_t gif = int32_t(CallReal("gif_open", {R(64), R(64)}));
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(3), R(0), R(0), R(1)}), 0);
    EXPECT_EQ(CallReal("gif_save", {R(gif), SValue::String("clip.gif")}), 0);
    EXPECT_EQ(Buffer_CountLive(), buffersBefore);
    EXPECT_EQ(CallReal("gif_save", {R(gif), SValue::String("again.gif")}), -1);
    EXPECT_FALSE(std::filesystem::exists(area / "again.gif"));

    FILE* f = fopen((area / "clip.gif").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(size_t(std::filesystem::file_size(area / "clip.gif")));
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    const SDecoded decoded(bytes);
    ASSERT_NE(decoded.gif, nullptr);
    const ColorMapObject* map = decoded.gif->SavedImages[0].ImageDesc.ColorMap;
    int worst = 0;
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3) {
            const GifColorType c = map->Colors[decoded.Pixel(0, x, y)];
            const uint32_t want = colourOf(x);
            worst = std::max({worst, std::abs(c.Red - int(want & 0xFF)), std::abs(c.Green - int((want >> 8) & 0xFF)),
                              std::abs(c.Blue - int((want >> 16) & 0xFF))});
        }
    EXPECT_LE(worst, 8);
}

TEST_F(GifRecording, RefusalsAnswerMinusOneAndAllocateNothing) {
    const int buffersBefore = Buffer_CountLive();
    EXPECT_EQ(CallReal("gif_open", {R(32)}), -1);
    EXPECT_NE(LastErrorText().find("gif_open: must specify dimensions for gif"), std::string::npos);
    struct Size {
        double w, h;
    } sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -1}, {65536, 4}, {60000, 60000}};
    for (const Size& s : sizes) EXPECT_EQ(CallReal("gif_open", {R(s.w), R(s.h)}), -1) << s.w << "x" << s.h;
    EXPECT_EQ(Buffer_CountLive(), buffersBefore);

    const int32_t gif = int32_t(CallReal("gif_open", {R(8), R(8)}));
    const int32_t surface = QuarterSurface(8);
    for (double id : {-1.0, 57.0}) {
        EXPECT_EQ(CallReal("gif_add_surface", {R(id), R(surface), R(1)}), -1);
        EXPECT_EQ(CallReal("gif_save_buffer", {R(id)}), -1);
        EXPECT_EQ(CallReal("gif_save", {R(id), SValue::String("x.gif")}), -1);
    }
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface + 40), R(1)}), -1);
    // A frame too small to quantise is a fatal error; the frame is still added
    // when the error road returns, with the unsampled reserved row black.
    ResetErrorRoad();
    EXPECT_EQ(CallReal("gif_add_surface", {R(gif), R(surface), R(1)}), 0);
    EXPECT_NE(LastErrorText().find("Gif too small"), std::string::npos);
    const SDecoded decoded(BufferBytes(int32_t(CallReal("gif_save_buffer", {R(gif)}))));
    ASSERT_NE(decoded.gif, nullptr);
    EXPECT_EQ(decoded.gif->ImageCount, 1);
}

// Frames handed over as pixels (what a shell read back from its screen), on
// the fixed palette, written straight to a file; a frame smaller than the
// recording leaves the background, and the recording is gone once saved.
TEST_F(GifRecording, PixelFramesSavedToAFileDecodeWithTheirDelays) {
    const int32_t gif = Gif_OpenRecording(4, 3);
    ASSERT_GE(gif, 0);
    std::vector<uint32_t> first(12, kRed), second(4, kBlue);
    first[0] = kGreen;
    EXPECT_TRUE(Gif_AddPixels(gif, first.data(), 4, 3, 3));
    EXPECT_TRUE(Gif_AddPixels(gif, second.data(), 2, 2, 4));
    EXPECT_FALSE(Gif_AddPixels(gif + 1, first.data(), 4, 3, 3)) << "no such recording";
    const std::filesystem::path file = area / "frames.gif";
    ASSERT_TRUE(Gif_SaveFile(gif, file.c_str()));
    EXPECT_FALSE(Gif_SaveFile(gif, (area / "again.gif").c_str())) << "saving closes the recording";
    EXPECT_FALSE(std::filesystem::exists(area / "again.gif"));

    FILE* in = fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes(size_t(std::filesystem::file_size(file)));
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    fclose(in);
    const SDecoded decoded(bytes);
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_EQ(decoded.gif->ImageCount, 2);
    EXPECT_EQ(decoded.gif->SWidth, 4);
    EXPECT_EQ(decoded.gif->SHeight, 3);
    EXPECT_EQ(decoded.Pixel(0, 0, 0), kGreenIndex);
    EXPECT_EQ(decoded.Pixel(0, 3, 2), kRedIndex);
    EXPECT_EQ(decoded.Pixel(1, 1, 1), kBlueIndex);
    EXPECT_EQ(decoded.Pixel(1, 3, 2), 0) << "beyond the frame: the background";
    EXPECT_EQ(decoded.Delay(0), 3);
    EXPECT_EQ(decoded.Delay(1), 4);
}
