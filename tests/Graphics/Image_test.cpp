// Image decoding (PNG with the reduction factor, JPEG, GIF) and PNG writing.
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "ImageWriter.h"
#include "Platform/MemoryManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds w x h opaque test pixels whose neighbouring words differ: alpha 0xFF in the top byte, i *
// 7 mod 256 in the low byte, i * 13 mod 256 in the next byte and zero in the third. Pixel 1 is
// 0xFF000D07; pixel 40 is 0xFF000818, because 280 and 520 wrap to 24 and 8. The size is multiplied
// in size_t so that large sides cannot overflow int.
std::vector<uint32_t> Ramp(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | uint32_t(i * 7 % 256) | uint32_t(i * 13 % 256) << 8;
    return p;
}

// A PNG in any of libpng's simplified formats (grey, colour-mapped ...).
Bytes EncodeSimplePNG(int w, int h, uint32_t format, const void* pixels, const void* colormap = nullptr, int colours = 0) {
    // Zero-filled so that libpng's opaque pointer and every field not set below start empty, as
    // png_image_write_to_memory expects.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    image.colormap_entries = png_uint_32(colours);
    // The first write passes a null buffer, so libpng only reports in size how many bytes it
    // needs; the second write fills a buffer of that size. A row stride of 0 lets libpng derive
    // packed rows from the width and format.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    // After the second write, size holds the bytes actually written, and the vector is trimmed to
    // that.
    out.resize(size);
    return out;
}

using vntools::EncodeGIF;
using vntools::EncodeJPEG;

// Puts the texture scale back to 1 when the test's scope ends, also when an ASSERT leaves the loop
// early, so later tests decode at full size.
struct ScaleReset {
    ~ScaleReset() { GR_TextureScale = 1; }
};

}  // namespace

TEST(ImagePNG, ReductionFactorHalvesWhileBothSidesAllowIt) {
    ScaleReset reset;
    // Each row gives texture scale, reduce flag, source size and expected size. Factor 4 halves
    // 100 x 60 twice to 25 x 15, but 3 x 1 stays whole because its height of 1 cannot halve. At
    // factor 2, 5 x 5 rounds down to 2 x 2. Factor 3 gives one halving, 8 to 4, and factor 16 on 4
    // x 4 stops at 1 x 1. A reduce flag of 0 or a factor of 1 keeps the source size.
    struct Case {
        int factor, reduce, w, h, ew, eh;
    } cases[] = {
        {4, 1, 100, 60, 25, 15}, {4, 1, 3, 1, 3, 1},  {4, 0, 100, 60, 100, 60}, {2, 1, 5, 5, 2, 2},
        {3, 1, 8, 8, 4, 4},      {8, 1, 16, 16, 2, 2}, {16, 1, 4, 4, 1, 1},      {1, 1, 7, 3, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.w << "x" << c.h);
        // The factor reaches the decoder through this global rather than an argument; ScaleReset
        // restores it.
        GR_TextureScale = c.factor;
        const Bytes png = vntools::EncodePNG(c.w, c.h, Ramp(c.w, c.h));
        int w = 0, h = 0;
        uint32_t* p = LoadPNGToBitmap32(png.data(), png.size(), &w, &h, c.reduce);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
        FreeLoadedPNG(p);
    }
}

TEST(ImagePNG, DownscaleAveragesEachTwoByTwoBlockRoundingDown) {
    // Bytes per channel: 0, 1, 2, 4 average to 7 / 4 = 1.
    uint32_t src[4] = {0x00000000u, 0x01010101u, 0x02020202u, 0x04040404u};
    // The arguments are output size, source, source size and destination; here all four pixels
    // fold into src[0].
    PNG_DownscaleBox(1, 1, src, 2, 2, src);
    EXPECT_EQ(src[0], 0x01010101u);
    // In place over a 4 x 2 image: each output pixel reads only pixels at or after it.
    uint32_t row[8] = {0x10, 0x30, 0x50, 0x70, 0x10, 0x30, 0x50, 0x70};
    PNG_DownscaleBox(2, 1, row, 4, 2, row);
    // Pixel 0 averages 0x10, 0x30, 0x10 and 0x30 to 0x20, and pixel 1 averages the 0x50 and 0x70
    // pairs to 0x60. The upper bytes are zero throughout, so only the low channel is exercised.
    EXPECT_EQ(row[0], 0x20u);
    EXPECT_EQ(row[1], 0x60u);
}

TEST(ImagePNG, EachDecodeAnswersItsOwnImage) {
    const Bytes red = vntools::EncodePNG(2, 1, {0xFF0000FFu, 0xFF0000FFu});
    const Bytes green = vntools::EncodePNG(3, 2, std::vector<uint32_t>(6, 0xFF00FF00u));
    int w1, h1, w2, h2;
    // Both results stay alive while the second decode runs, so the checks below show that the
    // second call neither overwrote the first pixels nor reported the first image's size.
    uint32_t* a = LoadPNGToBitmap32(red.data(), red.size(), &w1, &h1, 0);
    uint32_t* b = LoadPNGToBitmap32(green.data(), green.size(), &w2, &h2, 0);
    ASSERT_TRUE(a && b);
    // Width and height packed into one number: 2 x 1 gives 21 and 3 x 2 gives 32.
    EXPECT_EQ(w1 * 10 + h1, 21);
    EXPECT_EQ(w2 * 10 + h2, 32);
    // The word handed to EncodePNG comes back unchanged, so encoder and decoder share one pixel
    // layout.
    EXPECT_EQ(a[0], 0xFF0000FFu);
    EXPECT_EQ(b[0], 0xFF00FF00u);
    FreeLoadedPNG(a);
    FreeLoadedPNG(b);
}

TEST(ImagePNG, GreyAndPalettePNGsBecomeRGBA) {
    const uint8_t grey[2] = {0x40, 0xC0};
    const Bytes g = EncodeSimplePNG(2, 1, PNG_FORMAT_GRAY, grey);
    // A colour-mapped image whose second entry is half transparent (written with tRNS).
    const uint8_t map[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    const uint8_t indices[2] = {0, 1};
    const Bytes pal = EncodeSimplePNG(2, 1, PNG_FORMAT_RGBA_COLORMAP, indices, map, 2);
    int w, h;
    uint32_t* p = LoadPNGToBitmap32(g.data(), g.size(), &w, &h, 0);
    ASSERT_NE(p, nullptr);
    // Grey 0x40 becomes 0xFF404040: the grey byte fills all three colour bytes and alpha is 255.
    EXPECT_EQ(p[0], 0xFF404040u);
    EXPECT_EQ(p[1], 0xFFC0C0C0u);
    FreeLoadedPNG(p);
    p = LoadPNGToBitmap32(pal.data(), pal.size(), &w, &h, 0);
    ASSERT_NE(p, nullptr);
    // Map entry 0, which is (255, 0, 0, 255), comes back as 0xFF0000FF: red in the low byte, alpha
    // in the top byte.
    EXPECT_EQ(p[0], 0xFF0000FFu);
    // Entry 1's alpha of 128, carried by tRNS, must survive the expansion to RGBA; its colour
    // bytes are not checked.
    EXPECT_EQ(p[1] >> 24, 128u);
    FreeLoadedPNG(p);
}

TEST(ImagePNG, FailureAnswersMinusOneAndSaysWhy) {
    LogLines log;
    const Bytes good = vntools::EncodePNG(4, 4, Ramp(4, 4));
    // A non-PNG signature and an empty buffer are both logged as not a PNG. A real PNG missing its
    // last 30 bytes passes the signature check and fails later, so it logs only the general error.
    struct Case {
        Bytes data;
        int notPng;
    } cases[] = {{Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 0, 0}, 1}, {Bytes(good.begin(), good.end() - 30), 0}, {Bytes(), 1}};
    for (const Case& c : cases) {
        // Captured lines are cleared for each case so that the counts reflect this decode alone.
        LogLines::Lines().clear();
        // The sizes start at 7 so that the checks below prove the failure path writes -1 into
        // both.
        int w = 7, h = 7;
        EXPECT_EQ(LoadPNGToBitmap32(c.data.data(), c.data.size(), &w, &h, 1), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        EXPECT_EQ(log.Count("Not a PNG"), c.notPng);
        EXPECT_EQ(log.Count("ReadPNG :: a PNG error occured"), 1);
    }
}

TEST(ImageJPEG, GreyAndColourDecodeOpaque) {
    const Bytes grey = EncodeJPEG(8, 8, 1, std::vector<uint8_t>(64, 0x80));
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 0xFF;  // pure red
    const Bytes colour = EncodeJPEG(16, 8, 3, rgb);
    int w = 0, h = 0;
    uint32_t* p = JPEG_Decode(grey.data(), grey.size(), &w, &h, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    // Pixel 27 is row 3, column 3 of the 8-wide image, away from the edges. Its word is read as
    // bytes in memory order, with alpha last.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p + 27);
    // JPEG is lossy, so grey 0x80 may come back up to 2 off, but the three colour bytes must equal
    // each other.
    EXPECT_NEAR(b[0], 0x80, 2);
    EXPECT_EQ(b[0], b[1]);
    EXPECT_EQ(b[1], b[2]);
    EXPECT_EQ(b[3], 255);
    // JPEG results are released with VN_Free, while PNG results in this file go through
    // FreeLoadedPNG.
    VN_Free(p);
    p = JPEG_Decode(colour.data(), colour.size(), &w, &h, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 16);
    // Pixel 20 is row 1, column 4 of the 16-wide image; the thresholds leave room for lossy coding
    // of pure red.
    b = reinterpret_cast<const uint8_t*>(p + 20);
    EXPECT_GT(b[0], 240);
    EXPECT_LT(b[1], 16);
    EXPECT_EQ(b[3], 255);
    VN_Free(p);
}

TEST(ImageJPEG, CutOrDamagedDataFailsWithoutEndingTheProcess) {
    const Bytes good = EncodeJPEG(32, 32, 3, std::vector<uint8_t>(32 * 32 * 3, 0x60));
    // The cut inputs are: a start-of-image marker followed by a lone 0xFF, the first 20 bytes, the
    // first half, and everything except the final two bytes, which form the end-of-image marker.
    std::vector<Bytes> bad = {Bytes{0xFF, 0xD8, 0xFF}, Bytes(good.begin(), good.begin() + 20), Bytes(good.begin(), good.begin() + long(good.size() / 2)),
                              Bytes(good.begin(), good.end() - 2)};
    Bytes damaged = good;
    // Bytes 0 and 1, the start-of-image marker, are kept so the decoder gets past the signature
    // before it meets the damage.
    for (size_t i = 2; i < 40; ++i) damaged[i] = 0xFF;  // markers made nonsense
    bad.push_back(damaged);
    // A frame header claiming 4096 x 16384 pixels, its scan cut after a few
    // bytes: the decode stops where the data does instead of making up rows.
    Bytes claim = good;
    // Finds the first baseline frame header, 0xFF 0xC0. A two-byte length and a precision byte
    // follow the marker. So bytes i + 5 and i + 6 hold the big-endian height, 0x4000 = 16384, and
    // bytes i + 7 and i + 8 hold the width, 0x1000 = 4096. The loop bound keeps i + 8 inside the
    // buffer.
    for (size_t i = 0; i + 8 < claim.size(); ++i)
        if (claim[i] == 0xFF && claim[i + 1] == 0xC0) {
            claim[i + 5] = 0x40, claim[i + 6] = 0x00;  // height
            claim[i + 7] = 0x10, claim[i + 8] = 0x00;  // width
            break;
        }
    // Cuts the data 20 bytes after the start-of-scan marker, 0xFF 0xDA, leaving the scan header
    // and at most a few bytes of coded data.
    for (size_t i = 0; i + 1 < claim.size(); ++i)
        if (claim[i] == 0xFF && claim[i + 1] == 0xDA) {
            claim.resize(i + 20);
            break;
        }
    bad.push_back(claim);
    // The same with an end of image after the cut: the scan ends at a marker,
    // which libjpeg only warns about before making up the rows.
    Bytes ended = claim;
    // 0xFF 0xD9 is the end-of-image marker.
    ended.push_back(0xFF), ended.push_back(0xD9);
    bad.push_back(ended);
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        int w = 0, h = 0;
        // Every damaged input must come back as null.
        EXPECT_EQ(JPEG_Decode(bad[i].data(), bad[i].size(), &w, &h, 0), nullptr);
    }
}

TEST(ImageJPEG, SkipStopsAtTheEndOfTheData) {
    jpeg_decompress_struct c{};
    jpeg_source_mgr src{};
    const uint8_t data[10] = {};
    src.next_input_byte = data;
    src.bytes_in_buffer = 10;
    c.src = &src;
    // The cases run in order on one source. A skip of 0 or a negative count changes nothing, 4
    // leaves 6 of the 10 bytes, 100 stops at the end rather than going past it, and 1 more at the
    // end still leaves 0.
    struct Case {
        long skip;
        size_t left;
    } cases[] = {{0, 10}, {-3, 10}, {4, 6}, {100, 0}, {1, 0}};
    for (const Case& k : cases) {
        JpegSource_Skip(&c, k.skip);
        EXPECT_EQ(src.bytes_in_buffer, k.left);
        // The read pointer moves exactly as far as the count drops, so it never points beyond data
        // + 10.
        EXPECT_EQ(src.next_input_byte, data + 10 - k.left);
    }
}

TEST(ImageGIF, TransparencyFollowsTheControlBlock) {
    const std::vector<uint8_t> indices = {0, 1, 2, 3};
    for (int control : {0, 1}) {
        SCOPED_TRACE(control);
        // With control 1 the decode gives index 1 an alpha of 0 and keeps its colour bytes,
        // 0x0000FF00; with control 0 the same pixel is opaque.
        const Bytes gif = EncodeGIF(2, 2, indices, control);
        int w = 0, h = 0;
        uint32_t* p = GIF_Decode(gif.data(), gif.size(), &w, &h, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 2);
        // Palette entries 0 to 3 come back as red, green, blue and white, each with 0xFF in the
        // top byte.
        EXPECT_EQ(p[0], 0xFF0000FFu);
        EXPECT_EQ(p[1], control ? 0x0000FF00u : 0xFF00FF00u);
        EXPECT_EQ(p[2], 0xFFFF0000u);
        EXPECT_EQ(p[3], 0xFFFFFFFFu);
        VN_Free(p);
    }
}

TEST(ImageGIF, CutDataFails) {
    const Bytes gif = EncodeGIF(8, 8, std::vector<uint8_t>(64, 2), 0);
    // The cuts fall inside the 6-byte signature, just after it, just after the 7-byte screen
    // descriptor at 13 bytes, in the middle, and 3 bytes short of the end.
    for (size_t cut : {size_t(3), size_t(6), size_t(13), gif.size() / 2, gif.size() - 3}) {
        SCOPED_TRACE(cut);
        const Bytes part(gif.begin(), gif.begin() + long(cut));
        int w = 0, h = 0;
        uint32_t* p = GIF_Decode(part.data(), part.size(), &w, &h, 0);
        EXPECT_EQ(p, nullptr);
        VN_Free(p);
    }
}

// The canvas a GIF claims is bounded by the largest texture and by a memory
// budget before anything is allocated for it; honest canvases load whatever
// their frames hold, only the first frame drawn.
TEST(ImageGIF, CanvasIsBoundedBeforeItIsAllocated) {
    using vntools::SGifFrame;
    // A 1 x 1 frame at the origin drawn with index 2; every pixel check below concerns the first
    // frame only.
    const SGifFrame dot{0, 0, 1, 1, {2}};
    // Ten thousand 1 x 1 frames, the first of them the dot, so decoding must get through many
    // later frames and still show the first frame's pixel.
    std::vector<SGifFrame> manyDots(10000, SGifFrame{0, 0, 1, 1, {1}});
    manyDots[0] = dot;
    // The rows pin the budget at 4096 x 4096 pixels: that canvas loads and 4097 x 4096 is refused.
    // A 16384 x 16384 canvas is refused even though each side equals the texture limit, a 16384 x
    // 1 strip loads, and 0 x 0 is refused. With the limit lowered to 2048, a side of 16384 or 2049
    // is refused whatever the area.
    struct Case {
        const char* name;
        int canvasWidth, canvasHeight;
        std::vector<SGifFrame> frames;
        int maxTextureSide;
        bool loads;
        bool refusedCanvas;  // the one console line
    } cases[] = {
        {"empty canvas", 0, 0, {dot}, 16384, false, true},
        {"huge square canvas, one dot", 16384, 16384, {dot}, 16384, false, true},
        {"past the budget", 4097, 4096, {dot}, 16384, false, true},
        {"at the budget", 4096, 4096, {dot}, 16384, true, false},
        {"wide strip", 16384, 1, {dot}, 16384, true, false},
        {"tall strip past the texture side", 1, 16384, {dot}, 2048, false, true},
        {"wide strip past the texture side", 2049, 1, {dot}, 2048, false, true},
        {"ten thousand frames", 1, 1, manyDots, 2048, true, false},
        {"frame beyond the canvas", 4, 4, {SGifFrame{2, 3, 4, 4, std::vector<uint8_t>(16, 3)}}, 2048, true, false},
        {"frame far outside the canvas", 4, 4, {SGifFrame{60000, 60000, 2, 2, {0, 1, 2, 3}}}, 2048, true, false},
    };
    // The texture limit is a global, so it is saved here and put back after the loop for later
    // tests.
    const int keptSide = GR_Caps.maxTextureSize;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GR_Caps.maxTextureSize = k.maxTextureSide;
        const Bytes gif = vntools::EncodeGIFFrames(k.canvasWidth, k.canvasHeight, k.frames);
        LogLines log;
        int w = 0, h = 0;
        // Refused cases must finish in under a quarter second, so the refusal has to come before
        // any work that grows with the claimed canvas.
        const auto start = std::chrono::steady_clock::now();
        uint32_t* p = GIF_Decode(gif.data(), gif.size(), &w, &h, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(p != nullptr, k.loads);
        // A refusal logs exactly one line containing the canvas message; a canvas that loads logs
        // none.
        EXPECT_EQ(log.Count("GIF: a canvas"), k.refusedCanvas ? 1 : 0);
        if (!k.loads) EXPECT_LT(seconds, 0.25);
        if (p) {
            EXPECT_EQ(w, k.canvasWidth);
            EXPECT_EQ(h, k.canvasHeight);
            const SGifFrame& f = k.frames[0];
            // Every canvas pixel is the first frame's colour where it lies, clear elsewhere.
            int drawn = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Inside means within the first frame's rectangle. Pixels outside it must be
                    // all zero and pixels inside must be opaque.
                    const bool inside = x >= f.left && y >= f.top && x < f.left + f.width && y < f.top + f.height;
                    const uint32_t pixel = p[size_t(y) * size_t(w) + size_t(x)];
                    drawn += inside ? 1 : 0;
                    if (!inside) EXPECT_EQ(pixel, 0u) << x << "," << y;
                    else EXPECT_EQ(pixel >> 24, 0xFFu) << x << "," << y;
                }
            // The drawn count is the frame clipped to the canvas. A 4 x 4 frame at (2, 3) on a 4 x
            // 4 canvas gives min(2, 4) x min(1, 4) = 2 pixels. A frame at (60000, 60000) gives
            // max(0, 4 - 60000) = 0.
            EXPECT_EQ(drawn, std::max(0, std::min(w - f.left, f.width)) * std::max(0, std::min(h - f.top, f.height)));
        }
        VN_Free(p);
    }
    GR_Caps.maxTextureSize = keptSide;
    // Cut straight after the canvas's description (and its colour table):
    // an honest canvas without an image fails without a word.
    const Bytes whole = vntools::EncodeGIFFrames(8, 8, {dot});
    // The cut keeps the 13 bytes of signature and screen descriptor plus a colour table of 4 RGB
    // triples, 12 bytes.
    const Bytes cut(whole.begin(), whole.begin() + 13 + 4 * 3);
    LogLines log;
    int w = 0, h = 0;
    EXPECT_EQ(GIF_Decode(cut.data(), cut.size(), &w, &h, 0), nullptr);
    // Without an image the decode fails, but the canvas itself was acceptable, so no refusal line
    // is logged.
    EXPECT_EQ(log.Count("GIF: a canvas"), 0);
}

TEST(ImageWrite, WritesIntoTheSaveAreaAndKeepsTheOldFileOnFailure) {
    TempFolder folder;
    // Saves land under the temporary folder; the bundle path names no folder, so only the save
    // area can answer.
    LoadSave_SetDirectories(folder.path.c_str(), "/nonexistent");
    LogLines log;
    const std::vector<uint32_t> pixels = Ramp(3, 2);
    // The path is relative to the save area and includes a subfolder; a return of 1 means success.
    ASSERT_EQ(write_png_file("shots/a.png", pixels.data(), 3, 2), 1);
    size_t size = 0;
    uint8_t* file = LoadSave_ReadSaveFile("shots/a.png", &size);
    ASSERT_NE(file, nullptr);
    int w, h;
    uint32_t* back = LoadPNGToBitmap32(file, size, &w, &h, 0);
    ASSERT_NE(back, nullptr);
    // All six pixels must round-trip exactly.
    EXPECT_EQ(std::vector<uint32_t>(back, back + 6), pixels);
    FreeLoadedPNG(back);
    // A width libpng refuses fails at the header: the first file stays whole.
    const int tooWide = 1000001;
    // 1000001 pixels is wider than libpng accepts by default, so the write fails while writing the
    // header, before any pixel row.
    std::vector<uint32_t> wide(size_t(tooWide), 0xFFFFFFFFu);
    EXPECT_EQ(write_png_file("shots/a.png", wide.data(), tooWide, 1), 0);
    EXPECT_EQ(log.Count("[write_png_file] Error during writing header"), 1);
    size_t again = 0;
    uint8_t* kept = LoadSave_ReadSaveFile("shots/a.png", &again);
    ASSERT_NE(kept, nullptr);
    // The file is byte for byte the first one: the failed write neither truncated nor replaced it.
    EXPECT_EQ(Bytes(kept, kept + again), Bytes(file, file + size));
    VN_Free(kept);
    // Both buffers from LoadSave_ReadSaveFile are released with VN_Free.
    VN_Free(file);
}

// Damaged copies of good images (bytes flipped, cut at random lengths) must
// either decode or fail cleanly; the sanitiser build checks that no decoder
// reads outside the buffer it was given.
TEST(ImageDecoders, MutatedDataNeverReadsPastTheBuffer) {
    const Bytes png = vntools::EncodePNG(16, 8, Ramp(16, 8));
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 29);
    const Bytes jpeg = EncodeJPEG(16, 8, 3, rgb);
    const Bytes gif = EncodeGIF(8, 8, std::vector<uint8_t>(64, 3), 1);
    // A fixed seed and a linear congruential step make every run mutate the same bytes, so a
    // failure repeats.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const Bytes* good : {&png, &jpeg, &gif}) {
        for (int round = 0; round < 300; ++round) {
            Bytes data = *good;
            // Each round makes one to four flips; an XOR with a value from 1 to 255 always changes
            // the chosen byte.
            const int flips = 1 + int(next() % 4);
            for (int f = 0; f < flips; ++f) data[next() % data.size()] ^= uint8_t(1 + next() % 255);
            // Every third round also cuts the data to a length from 0 to one less than its size.
            if (round % 3 == 0) data.resize(next() % data.size());
            // An exact-size heap copy, so reading one byte past it is caught.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(data.size(), 1)]);
            std::copy(data.begin(), data.end(), exact.get());
            int w = 0, h = 0;
            // Every buffer goes to all three decoders, so each decoder also meets data in the
            // other two formats. Results, null or not, are freed at once.
            VN_Free(JPEG_Decode(exact.get(), data.size(), &w, &h, 0));
            VN_Free(GIF_Decode(exact.get(), data.size(), &w, &h, 0));
            FreeLoadedPNG(LoadPNGToBitmap32(exact.get(), data.size(), &w, &h, 0));
        }
    }
}
