/*
 * Builds the runner's table of built-in images, hands out textures over its entries, and draws and
 * frees the launch splash. BuildTable rasterises fifteen 64 x 64 shapes through ShapeAlpha, copies
 * the debug font sheet and appends two PNG files, writing each entry's size and offset as it goes.
 * EmbeddedImage_BuiltinTable keeps that table for the life of the program, and EmbeddedImage_Init
 * indexes it, so the stored entries point into that static vector. The splash keeps one
 * SSplashState: DrawSplashScreen builds the GL program, decodes the PNG and makes the texture on
 * demand, and FreeSplash resets everything but the program and its locations.
 */
#include "Devize/Devize_Splash.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Font/Font_Default.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

bool g_SplashSkip = false;

namespace {

// Image 16 of the built-in table, copied byte for byte after the table is padded to a multiple of
// four.
const uint8_t kSoftDotPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a,
    0xf4, 0x00, 0x00, 0x02, 0x98, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xcd, 0x97, 0xbf, 0x4b, 0x6a,
    0x61, 0x18, 0xc7, 0x15, 0x44, 0x5d, 0x8a, 0xbc, 0xc4, 0x69, 0xe8, 0x07, 0x0e, 0x47, 0x0d, 0x6a,
    0x30, 0x0e, 0x18, 0x38, 0x28, 0x18, 0x68, 0x34, 0x88, 0x44, 0xe2, 0x24, 0x44, 0x20, 0x81, 0xb8,
    0x44, 0x88, 0x83, 0x93, 0x84, 0x84, 0x43, 0xd0, 0x20, 0x48, 0x4b, 0x93, 0x34, 0x35, 0x04, 0x42,
    0x43, 0xa3, 0x43, 0x73, 0x53, 0x5b, 0x63, 0x7f, 0xc1, 0xfd, 0x03, 0xbc, 0xdf, 0x17, 0x3e, 0xe7,
    0x0e, 0x72, 0xe1, 0x2a, 0x97, 0xcb, 0x39, 0xc3, 0x67, 0x79, 0x78, 0x9e, 0xef, 0xf7, 0x79, 0x9f,
    0xf3, 0xbe, 0xef, 0x39, 0x27, 0x30, 0x9b, 0xcd, 0x02, 0x4b, 0x12, 0x14, 0x21, 0x11, 0x16, 0x11,
    0x08, 0x13, 0x0b, 0x2e, 0xab, 0xb7, 0x8c, 0xa9, 0x31, 0x5a, 0x11, 0x31, 0xb1, 0x2e, 0x2c, 0xb1,
    0x01, 0x16, 0xb1, 0x18, 0x39, 0x91, 0x45, 0x9b, 0x59, 0xc4, 0x3c, 0x2a, 0xd6, 0x30, 0xd9, 0x12,
    0x71, 0x61, 0x8b, 0xa4, 0x48, 0x41, 0x92, 0x58, 0x9c, 0x1c, 0x8b, 0x9a, 0xe8, 0xbf, 0x34, 0x60,
    0x46, 0xba, 0x8a, 0xd8, 0x8e, 0x48, 0x88, 0x3d, 0x91, 0x16, 0x8e, 0xc8, 0x88, 0x43, 0xc8, 0x10,
    0x4b, 0x93, 0x93, 0xa0, 0xc6, 0x42, 0x23, 0xb4, 0x6c, 0x03, 0x61, 0xc6, 0xb9, 0xc9, 0xca, 0xf6,
    0x31, 0xc8, 0x8a, 0xbc, 0x38, 0x12, 0x45, 0x51, 0x82, 0x22, 0xb1, 0x3c, 0x39, 0x0e, 0x35, 0x36,
    0x1a, 0x31, 0x34, 0x17, 0x6a, 0xc0, 0x24, 0xfe, 0x10, 0xdb, 0x8c, 0xf7, 0x00, 0xd1, 0x82, 0x38,
    0x16, 0x65, 0x71, 0x2a, 0xaa, 0xa2, 0x06, 0x55, 0x62, 0x65, 0x72, 0x0a, 0xd4, 0x1c, 0xa0, 0xb1,
    0x8d, 0x66, 0xf8, 0x6f, 0x0d, 0x84, 0xe8, 0xd6, 0x14, 0xec, 0xb2, 0x92, 0x1c, 0xab, 0xac, 0x60,
    0x56, 0x17, 0x17, 0xa2, 0x21, 0x2e, 0xa1, 0x41, 0xac, 0x4e, 0x4e, 0x85, 0x9a, 0x1c, 0x1a, 0xbb,
    0x68, 0xc6, 0xe6, 0x1f, 0xc7, 0x7c, 0x03, 0xab, 0x8c, 0x2c, 0x45, 0xa1, 0x19, 0xe9, 0x89, 0x38,
    0x43, 0xdc, 0x18, 0xb5, 0xc4, 0x95, 0x68, 0x8b, 0x0e, 0xb4, 0x89, 0xb5, 0xc8, 0xa9, 0x53, 0x73,
    0x82, 0x86, 0x83, 0xe6, 0x26, 0x1e, 0x7f, 0x6c, 0x20, 0xca, 0xa6, 0xb1, 0x19, 0x5d, 0x0e, 0x01,
    0x33, 0xde, 0x73, 0xd1, 0x14, 0xd7, 0xa2, 0x2b, 0x7a, 0xa2, 0x2f, 0x6e, 0xa1, 0x4f, 0xac, 0x4b,
    0x4e, 0x93, 0x9a, 0x2a, 0x1a, 0x39, 0x34, 0x6d, 0x3c, 0xa2, 0xf3, 0x0d, 0x04, 0x39, 0x36, 0x3b,
    0x6c, 0x9e, 0x2c, 0x23, 0x3c, 0x43, 0xa8, 0xc5, 0x4a, 0x8d, 0xc9, 0x40, 0xdc, 0x8b, 0xa1, 0x18,
    0xc1, 0x90, 0xd8, 0x80, 0x9c, 0x0e, 0x35, 0xe7, 0x68, 0x94, 0xd0, 0xdc, 0xc7, 0x63, 0xcd, 0xbd,
    0x27, 0xdc, 0x06, 0x22, 0x74, 0x96, 0x60, 0x5c, 0x05, 0x9e, 0x63, 0x9d, 0xd5, 0x18, 0xc1, 0x1b,
    0x71, 0x87, 0xe1, 0xa3, 0x18, 0x8b, 0x27, 0x18, 0x13, 0x1b, 0x91, 0x73, 0x43, 0x4d, 0x13, 0x8d,
    0x0a, 0x9a, 0x0e, 0x1e, 0x16, 0x9e, 0xbf, 0x1b, 0x58, 0xe1, 0x02, 0xd9, 0xa3, 0xd3, 0x63, 0x36,
    0x53, 0x83, 0x91, 0xf6, 0x10, 0x7e, 0xc0, 0xec, 0x59, 0x4c, 0xc4, 0x2b, 0x4c, 0x88, 0x8d, 0xc9,
    0xb9, 0xa3, 0xe6, 0x1a, 0x8d, 0x1a, 0x9a, 0x59, 0x3c, 0xb6, 0xf0, 0x0c, 0xb8, 0xe3, 0x8f, 0x71,
    0x8b, 0xa5, 0xd9, 0x34, 0x65, 0x3a, 0x6f, 0xf1, 0x5c, 0x07, 0xac, 0xce, 0x18, 0xbc, 0x88, 0x37,
    0x31, 0x15, 0xef, 0x30, 0x25, 0xf6, 0x42, 0xce, 0x88, 0x9a, 0x2e, 0x1a, 0x75, 0x34, 0xf3, 0x78,
    0xc4, 0xf1, 0x0c, 0xba, 0x47, 0x6f, 0x9d, 0x0d, 0xe2, 0x70, 0xa1, 0x9c, 0x72, 0xac, 0xae, 0x58,
    0xc9, 0x3d, 0x23, 0x7e, 0xc6, 0xc8, 0x98, 0x7e, 0x88, 0x4f, 0xf8, 0x20, 0xf6, 0x46, 0xce, 0x23,
    0x35, 0x3d, 0x34, 0x2e, 0xd0, 0x3c, 0xc2, 0xc3, 0xc6, 0x33, 0xe4, 0x5e, 0x3c, 0x16, 0xf7, 0x79,
    0x86, 0x5b, 0xad, 0xca, 0xe8, 0xda, 0xec, 0xf0, 0x21, 0x2b, 0x9b, 0xb0, 0x5a, 0x63, 0xf8, 0x25,
    0xbe, 0xe1, 0x8b, 0xd8, 0x94, 0x9c, 0x31, 0x35, 0x7d, 0x34, 0x1a, 0x68, 0x16, 0xf1, 0x48, 0xe2,
    0x19, 0x76, 0x37, 0xe0, 0x06, 0xe7, 0xf4, 0x90, 0x1d, 0x5b, 0xe3, 0x82, 0xe9, 0x70, 0xcc, 0x46,
    0x6c, 0xb6, 0x57, 0x56, 0xfa, 0x89, 0xf1, 0x4f, 0xf8, 0x26, 0xf6, 0x4e, 0xce, 0x13, 0x35, 0xb7,
    0x68, 0x5c, 0xa2, 0x59, 0xc2, 0x23, 0x85, 0x67, 0xc4, 0x17, 0x0d, 0x78, 0xfe, 0x08, 0x3c, 0xdf,
    0x84, 0x9e, 0x1f, 0x43, 0xcf, 0x2f, 0x22, 0x5f, 0x5c, 0xc5, 0x9e, 0xbf, 0x8c, 0x3c, 0x7f, 0x1d,
    0xfb, 0xe2, 0x83, 0xc4, 0x17, 0x9f, 0x64, 0x9e, 0x7f, 0x94, 0xfa, 0xe2, 0xb3, 0xdc, 0x17, 0x3f,
    0x26, 0xbe, 0xf8, 0x35, 0xf3, 0xcd, 0xcf, 0xe9, 0x7f, 0xfd, 0x3d, 0xff, 0x05, 0xb7, 0xee, 0xfe,
    0x3d, 0x60, 0x23, 0x29, 0xcc, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
    0x82,
};
// Image 17, appended the same way right after image 16 and its padding.
const uint8_t kCheckerPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x06, 0x00, 0x00, 0x00, 0xc4, 0x0f, 0xbe,
    0x8b, 0x00, 0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0x0f, 0x04, 0x0d,
    0x0d, 0x0d, 0xff, 0x71, 0xd1, 0x0c, 0xf8, 0x24, 0x41, 0x80, 0x61, 0x58, 0x98, 0x00, 0x00, 0xdc,
    0xee, 0xcf, 0x61, 0x83, 0x97, 0xe0, 0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
    0x42, 0x60, 0x82,
};

// Side of each shape image: 64 x 64 pixels at 4 bytes each plus the 16-byte RAW header gives 16400
// bytes per entry.
constexpr int kShapeSide = 64;
// Size g_DebugFontImage must hold: 256 x 128 = 32768 pixels, so the font's RAW entry is 16 +
// 131072 = 131088 bytes.
constexpr int kFontWidth = 256, kFontHeight = 128;

// Integer hash of a pixel position, used as per-pixel jitter; the same (x, y) always gives the
// same value, so the jittered shapes come out identical on every start. The unsigned multiplies
// wrap modulo 2^32.
uint32_t Noise(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Limits v to [0, 1]; the shape formulas pass their terms through this so coverage stays in range
// before it is scaled to 255.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Coverage of shape image i (0 to 14) at the pixel centre (x, y): white pixels
// whose alpha draws the shape, centred on (32, 32).
float ShapeAlpha(int image, int x, int y) {
    // Offsets from the image centre taken at the pixel's middle, so the 64 pixels run from -31.5
    // to 31.5 and none sits exactly on the centre: x = 31 gives dx = -0.5, x = 32 gives 0.5.
    const float dx = float(x) + 0.5f - 32.0f, dy = float(y) + 0.5f - 32.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx);
    // Jitter in [0, 1] from the low 8 bits of the hash; only the explosion, cloud and smoke shapes
    // use it.
    const float jitter = float(Noise(x, y) & 255) / 255.0f;
    switch (image) {
        // Only pixels 31 and 32 on each axis have |d| below 1.5 (30 gives -1.5, 33 gives 1.5), so
        // this shape is a 2 x 2 dot at the centre.
        case 1: return std::fabs(dx) < 1.5f && std::fabs(dy) < 1.5f ? 1.0f : 0.0f;                        // pixel
        // Full coverage up to r = 30, falling linearly to 0 at r = 31, a one-pixel soft edge.
        case 2: return Clamp01(31.0f - r);                                                                 // disk
        case 3: return 1.0f;                                                                               // square
        // A horizontal bar: coverage falls to 0 at |dy| = 3 and fades over the last four pixels
        // before |dx| = 31.
        case 4: return Clamp01(1.0f - std::fabs(dy) / 3.0f) * Clamp01((31.0f - std::fabs(dx)) / 4.0f);     // line
        // The edge radius swings between -2 and 30 with five lobes from cos(5 angle); the second
        // factor cuts everything to the disk of radius 31.
        case 5: return Clamp01((14.0f + 16.0f * std::cos(5.0f * angle)) - r + 1.0f) * Clamp01(31.0f - r);  // star
        // A thin band: full for r between 28 and 30, zero outside 27 to 31.
        case 6: return Clamp01(2.0f - std::fabs(r - 29.0f));                                               // circle
        // A soft ring peaking at r = 22 and reaching 0 at r = 14 and r = 30.
        case 7: return Clamp01(1.0f - std::fabs(r - 22.0f) / 8.0f);                                        // ring
        case 8: return Clamp01(1.0f - r / 31.0f);                                                          // sphere
        // A Gaussian core plus a half-strength cross along the axes (where |dx dy| is under 30),
        // clamped again because the two terms can sum past 1.
        case 9: return Clamp01(std::exp(-r * r / 120.0f) + Clamp01(1.0f - std::fabs(dx * dy) / 30.0f) * Clamp01(1.0f - r / 31.0f) * 0.5f);  // flare
        // Two bars about two pixels wide along the axes, dimmed with distance from the centre.
        case 10: return Clamp01(1.0f - std::fmin(std::fabs(dx), std::fabs(dy)) / 2.0f) * Clamp01(1.0f - r / 31.0f);  // spark
        case 11: return Clamp01(1.0f - r / 30.0f) * (0.6f + 0.4f * jitter);                                // explosion
        case 12: return Clamp01(1.0f - r / 31.0f) * Clamp01(0.5f + 0.5f * std::sin(dx * 0.3f) * std::cos(dy * 0.25f) + 0.2f * jitter);  // cloud
        case 13: return Clamp01(1.0f - r / 31.0f) * (0.5f + 0.2f * jitter);                                // smoke
        case 14: {                                                                                          // snow
            // |sin(3 angle)| is 0 along six arm directions, so arm is roughly the distance from
            // the nearest arm and coverage stays only within about 1.5 pixels of them, out to r =
            // 30.
            const float arm = std::fabs(std::sin(3.0f * angle)) * r;
            return Clamp01(1.5f - arm) * Clamp01(30.0f - r);
        }
        // Image 0, and any index past 14, gives full coverage everywhere.
        default: return 1.0f;  // image 0: a plain white square
    }
}

// Writes v in the host's byte order at position, which must already lie inside out;
// EmbeddedImage_Init reads the fields back with the same memcpy.
void Put32(std::vector<uint8_t>& out, size_t position, uint32_t v) { memcpy(out.data() + position, &v, 4); }

// Appends one RAW block: a 16-byte header ("RAW ", width, height, 0) followed by the pixels as
// they lie in memory; callers pass width x height pixels.
void AppendRaw(std::vector<uint8_t>& out, int width, int height, const std::vector<uint32_t>& pixels) {
    const size_t at = out.size();
    out.resize(at + 16 + pixels.size() * 4);
    memcpy(out.data() + at, "RAW ", 4);
    Put32(out, at + 4, uint32_t(width));
    Put32(out, at + 8, uint32_t(height));
    Put32(out, at + 12, 0);
    memcpy(out.data() + at + 16, pixels.data(), pixels.size() * 4);
}

// The header reserves 4 + 8 x 18 = 148 bytes, so image 0 starts at offset 148 and image 1 at 148 +
// 16400 = 16548. begin records an entry's offset as the table's current end and end records its
// size as how far the table grew since start, so each pair must bracket exactly one append.
std::vector<uint8_t> BuildTable() {
    std::vector<uint8_t> table(4 + 8 * kEmbeddedImageCount, 0);
    Put32(table, 0, kEmbeddedImageCount);
    auto begin = [&](int i) { Put32(table, 8 + 8 * size_t(i), uint32_t(table.size())); };
    auto end = [&](int i, size_t start) { Put32(table, 4 + 8 * size_t(i), uint32_t(table.size() - start)); };
    // Shapes 0 to 14 fill the first 15 entries; each pixel is white in its low three bytes with
    // the shape's coverage in the top byte.
    for (int i = 0; i < 15; ++i) {
        std::vector<uint32_t> pixels(size_t(kShapeSide) * kShapeSide);
        for (int y = 0; y < kShapeSide; ++y)
            for (int x = 0; x < kShapeSide; ++x) {
                // Rounds coverage to 0..255; 0.5 becomes 128.
                const uint32_t alpha = uint32_t(ShapeAlpha(i, x, y) * 255.0f + 0.5f);
                pixels[size_t(y) * kShapeSide + x] = alpha << 24 | 0x00FFFFFFu;
            }
        const size_t start = table.size();
        begin(i);
        AppendRaw(table, kShapeSide, kShapeSide, pixels);
        end(i, start);
    }
    {
        // The debug font sheet, rasterised at build time.
        const std::vector<uint32_t> pixels(g_DebugFontImage, g_DebugFontImage + size_t(kFontWidth) * kFontHeight);
        const size_t start = table.size();
        begin(15);
        AppendRaw(table, kFontWidth, kFontHeight, pixels);
        end(15, start);
    }
    const std::pair<const uint8_t*, size_t> pngs[] = {{kSoftDotPNG, sizeof kSoftDotPNG}, {kCheckerPNG, sizeof kCheckerPNG}};
    // RAW blocks are multiples of four bytes starting at 148, so padding only adds bytes before
    // the second PNG, when the first one's length is not a multiple of four; the padding lies
    // outside both entries.
    for (int i = 0; i < 2; ++i) {
        while (table.size() % 4) table.push_back(0);
        const size_t start = table.size();
        begin(16 + i);
        table.insert(table.end(), pngs[i].first, pngs[i].first + pngs[i].second);
        end(16 + i, start);
    }
    return table;
}

// One remembered image: a pointer into the table given to EmbeddedImage_Init and its size, or null
// and 0 for an entry that lay outside the table.
struct SEmbeddedEntry {
    const uint8_t* data;
    uint32_t size;
};
// Indexed by image number; entries outside the table keep their place so later indices do not
// shift.
std::vector<SEmbeddedEntry> s_embedded;
// Sum of the sizes of the entries that lay inside the table.
size_t s_embeddedTotal = 0;

// The state Splash_State exposes; FreeSplash resets it except for the program fields.
SSplashState s_splash;
uint32_t* s_splashPixels = nullptr;  // VN_Alloc block from the decoder

// Smallest power of two not below v: 300 gives 512, 512 stays 512, and 0 or less gives 1.
int RoundUpPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

// Built on the first call into a function-local static, so every call returns the same pointer and
// the entries EmbeddedImage_Init stores from it stay valid for the whole program.
const uint8_t* EmbeddedImage_BuiltinTable(size_t* size) {
    static const std::vector<uint8_t> table = BuildTable();
    *size = table.size();
    return table.data();
}

// Earlier entries are dropped first, so a null table or one without a full count field leaves no
// images.
void EmbeddedImage_Init(const uint8_t* table, size_t size) {
    s_embedded.clear();
    s_embeddedTotal = 0;
    if (!table || size < 4) return;
    uint32_t count;
    memcpy(&count, table, 4);
    // A count claiming more entries than fit after the 4-byte count is cut down; with size 20, at
    // most (20 - 4) / 8 = 2 entries are read.
    if (uint64_t(count) * 8 > size - 4) count = uint32_t((size - 4) / 8);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes, offset;
        memcpy(&bytes, table + 4 + 8 * size_t(i), 4);
        memcpy(&offset, table + 8 + 8 * size_t(i), 4);
        // Testing offset first keeps size - offset from wrapping; offset 100 with 50 bytes in a
        // 120-byte table fails the second test.
        if (offset > size || bytes > size - offset) {
            g_pDebugConsole->Output("Built-in image %u lies outside its table\n", i);
            s_embedded.push_back(SEmbeddedEntry{nullptr, 0});
            continue;
        }
        s_embedded.push_back(SEmbeddedEntry{table + offset, bytes});
        s_embeddedTotal += bytes;
    }
}

int EmbeddedImage_Load(int index) {
    // An index outside the table makes a texture from null data of size 0, the same call a dropped
    // entry ends up making.
    if (index < 0 || size_t(index) >= s_embedded.size()) return GR_Texture_CreateFromData(nullptr, 0);
    return GR_Texture_CreateFromData(s_embedded[size_t(index)].data, s_embedded[size_t(index)].size);
}

int EmbeddedImage_Count() { return int(s_embedded.size()); }
size_t EmbeddedImage_TotalSize() { return s_embeddedTotal; }

namespace {

// Passes clip-space positions straight through, so the strip's corners at plus or minus 1 cover
// the whole viewport.
const char* const kSplashVertexShader =
    "attribute vec2 i_vPosition;\n"
    "attribute vec2 i_vTexcoord;\n"
    "varying vec2 o_vTexcoord;\n"
    "void main() {\n"
    "    gl_Position = vec4(i_vPosition, 0.0, 1.0);\n"
    "    o_vTexcoord = i_vTexcoord;\n"
    "}\n";
// Samples the splash texture unchanged at each fragment.
const char* const kSplashFragmentShader =
    "precision mediump float;\n"
    "varying vec2 o_vTexcoord;\n"
    "uniform sampler2D s_TexSampler;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(s_TexSampler, o_vTexcoord);\n"
    "}\n";

// Builds the splash program once; false (nothing kept) when it does not link.
bool BuildSplashProgram() {
    // After one success, later calls and later splashes reuse the kept program.
    if (s_splash.program) return true;
    const uint32_t vs = ShaderManager_CompileShader(GL_VERTEX_SHADER, kSplashVertexShader, nullptr);
    // Each stage runs only when the one before produced a handle, so a failed vertex compile skips
    // the fragment compile and the program.
    const uint32_t fs = vs ? ShaderManager_CompileShader(GL_FRAGMENT_SHADER, kSplashFragmentShader, nullptr) : 0;
    const GLuint program = fs ? GLC_CreateProgram() : 0;
    if (program) {
        GLC_AttachShader(program, vs);
        GLC_AttachShader(program, fs);
        GLC_LinkProgram(program);
    }
    // The linked program keeps what it needs of its shaders.
    if (vs) GLC_DeleteShader(vs);
    if (fs) GLC_DeleteShader(fs);
    // A failed compile or program creation returns here with any compiled shader already deleted.
    if (!program) return false;
    GLint linked = 0;
    GLC_GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        GLC_GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // When the reported log length is 1 or less the buffer falls back to 1024 bytes; the last
        // byte is forced to 0 so the text is terminated whatever the driver wrote.
        std::vector<char> log(size_t(length > 1 ? length : 1024), 0);
        GLC_GetProgramInfoLog(program, GLsizei(log.size()), log.data());
        log.back() = 0;
        g_pDebugConsole->Output("Error linking program:\n%s\n", log.data());
        GLC_DeleteProgram(program);
        return false;
    }
    // The program and its locations are kept together; FreeSplash preserves all four.
    s_splash.program = program;
    s_splash.position = GLC_GetAttribLocation(program, "i_vPosition");
    s_splash.texcoord = GLC_GetAttribLocation(program, "i_vTexcoord");
    s_splash.sampler = GLC_GetUniformLocation(program, "s_TexSampler");
    return true;
}

// The splash texture: power-of-two sides, the image in its top-left corner,
// sampled linearly.
void CreateSplashTexture() {
    // Each side rounds up to a power of two: a 300 x 200 image gets a 512 x 256 texture.
    const int tw = RoundUpPow2(s_splash.width), th = RoundUpPow2(s_splash.height);
    CTexture* t = CTexture::CreateBlank(tw, th, 0, 0, 6);
    if (!t) return;
    // Only the image's rectangle at the top-left is filled; the strip's texture coordinates stop
    // at its right and bottom edges, so the rest is never sampled.
    t->SetPixels(0, s_splash.width, s_splash.height, s_splashPixels);
    s_splash.texture = t;
    s_splash.textureWidth = t->width;  // the storage, which a device may cap
    s_splash.textureHeight = t->height;
}

void BindSplashTexture(CTexture* t) {
    // With the device up the stage table binds and tracks the texture; otherwise the texture is
    // uploaded on first use and bound to unit 0 directly.
    if (GR_GLDeviceUp) {
        TexturesM_SetTexture(0, t);  // keeps the stage table's idea of what is bound
    } else {
        if (!t->HasGL()) t->Upload(0, -1);
        GLC_ActiveTexture(GL_TEXTURE0);
        GLC_BindTexture(GL_TEXTURE_2D, t->glTexture);
    }
    // The filters apply to the texture now bound to GL_TEXTURE_2D, so they must follow the bind.
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR));
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, float(GL_LINEAR));
}

}  // namespace

void DrawSplashScreen(const uint8_t* bytes, size_t length) {
    int w = 0, h = 0;
    // Draws at the current target's size, or the display's when the target reports none.
    TexturesM_TargetSize(&w, &h);
    if (w <= 0 || h <= 0) {
        w = GR_DisplayWidth;
        h = GR_DisplayHeight;
    }
    GLC_Viewport(0, 0, w, h);
    GLC_Scissor(0, 0, w, h);
    GLC_DepthMask(GL_TRUE);
    // The clear comes before any step that can fail, so the screen is blank even when the program,
    // decode or texture is missing.
    GLC_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!BuildSplashProgram()) return;
    // A failed decode leaves s_splashPixels null, so the next call tries again with the bytes it
    // is given.
    if (!s_splashPixels) {
        int iw = 0, ih = 0;
        s_splashPixels = bytes ? LoadPNGToBitmap32(bytes, length, &iw, &ih, 0) : nullptr;
        if (!s_splashPixels) return;
        s_splash.pixels = s_splashPixels;
        s_splash.width = iw;
        s_splash.height = ih;
    }
    if (!s_splash.texture) CreateSplashTexture();
    if (!s_splash.texture || s_splash.textureWidth <= 0 || s_splash.textureHeight <= 0) return;
    // Texture coordinates of the image's right and bottom edges; 300 x 200 in 512 x 256 gives u =
    // 0.5859 and v = 0.78125.
    const float u = float(s_splash.width) / float(s_splash.textureWidth);
    const float v = float(s_splash.height) / float(s_splash.textureHeight);
    // Corners in strip order top-left, bottom-left, top-right, bottom-right, each {x, y, u, v};
    // copied into s_splash, whose memory the attribute pointers below address.
    const float strip[16] = {-1, 1, 0, 0, -1, -1, 0, v, 1, 1, u, 0, 1, -1, u, v};
    memcpy(s_splash.strip, strip, sizeof strip);

    ShaderManager_UseProgram(s_splash.program);
    BindSplashTexture(s_splash.texture);
    GLC_Uniform1i(s_splash.sampler, 0);
    GLC_BindBuffer(GL_ARRAY_BUFFER, 0);  // the strip is read from memory
    GLC_EnableVertexAttribArray(GLuint(s_splash.position));
    GLC_EnableVertexAttribArray(GLuint(s_splash.texcoord));
    // A stride of 16 bytes is four floats per vertex; texture coordinates start two floats in.
    GLC_VertexAttribPointer(GLuint(s_splash.position), 2, GL_FLOAT, GL_FALSE, 16, s_splash.strip);
    GLC_VertexAttribPointer(GLuint(s_splash.texcoord), 2, GL_FLOAT, GL_FALSE, 16, s_splash.strip + 2);
    TexturesM_NoteTargetDrawn();
    GLC_DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Later draws enable the arrays they use; these point into this file's memory.
    GLC_DisableVertexAttribArray(GLuint(s_splash.position));
    GLC_DisableVertexAttribArray(GLuint(s_splash.texcoord));
    // Counts completed draws only; the early returns above leave it unchanged.
    ++s_splash.draws;
}

// After this a later DrawSplashScreen decodes and uploads the image again.
void FreeSplash(void* memory) {
    g_pSilentConsole->Output("FreeSplash\n");
    if (s_splash.texture) {
        // Nothing may go on sampling a texture that is gone.
        if (GR_GLDeviceUp && TexturesM_StageTexture(0) == s_splash.texture) TexturesM_SetTexture(0, nullptr);
        CTexture::Free(s_splash.texture);
    }
    g_pSilentConsole->Output("FreePNGFile()\n");
    // Pixels from LoadPNGToBitmap32 go back through FreeLoadedPNG.
    if (s_splashPixels) FreeLoadedPNG(s_splashPixels);
    s_splashPixels = nullptr;
    // Everything but the program and its three locations returns to defaults, so
    // BuildSplashProgram's early return still holds for the next splash.
    const SSplashState kept = s_splash;
    s_splash = SSplashState{};
    s_splash.program = kept.program;
    s_splash.position = kept.position;
    s_splash.texcoord = kept.texcoord;
    s_splash.sampler = kept.sampler;
    VN_Free(memory);
    g_pSilentConsole->Output("FreeSplash - finished\n");
}

const SSplashState& Splash_State() { return s_splash; }

// This platform has no splash frames, so Runner_SplashFrames returns at once.
bool Splash_IsAvailable() { return false; }
int Splash_DrawFrame(int frame) { return frame; }

// With frames available, frames 0 to 4 are drawn and then -1 is passed.
void Runner_SplashFrames() {
    if (g_SplashSkip || !Splash_IsAvailable()) return;
    for (int frame = 0; frame < 5; ++frame) Splash_DrawFrame(frame);
    Splash_DrawFrame(-1);
}
