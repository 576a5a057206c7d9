// CPU bitmaps: the 32-bit image operations, platform bitmaps from BMP files and
// image lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Graphics/Graphics_Bitmap32.h"
#include "Support/Support_Stream.h"

namespace {

std::unique_ptr<CBitmap32> Own(CBitmap32* b) { return std::unique_ptr<CBitmap32>(b); }

std::unique_ptr<CBitmap32> FromRows(int w, const std::vector<uint32_t>& pixels) {
    return Own(GR_Bitmap32_FromPixels(pixels.data(), w, int(pixels.size()) / w, false, false));
}

// A BMP file: 14-byte file header, 40-byte info header, palette, rows as given.
std::vector<uint8_t> MakeBMP(int w, int h, int bits, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> f(54, 0);
    auto put = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(10, uint32_t(54 + palette.size()));
    put(14, 40);
    put(18, uint32_t(w));
    put(22, uint32_t(h));
    f[26] = 1;
    f[28] = uint8_t(bits);
    f.insert(f.end(), palette.begin(), palette.end());
    f.insert(f.end(), rows.begin(), rows.end());
    put(2, uint32_t(f.size()));
    return f;
}

std::unique_ptr<TBitmap> LoadBMP(std::vector<uint8_t> file) {
    // The stream's size is a capacity: hand over exactly the file.
    CStream exact(int64_t(file.size()));
    exact.WriteBytes(file.data(), int64_t(file.size()));
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(&exact);
    return b;
}

}  // namespace

TEST(Bitmap32, FilledAndGradientImages) {
    auto filled = Own(GR_Bitmap32_CreateFilled(0, 3, 0x0000FF));
    EXPECT_EQ(filled->width, 1);
    EXPECT_EQ(filled->height, 3);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(filled->pixels.data());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    auto ramp = Own(GR_Bitmap32_CreateGradient(4, 1, 0x000000, 0xFFFFFF, 0));
    std::vector<uint32_t> reds;
    for (uint32_t p : ramp->pixels) reds.push_back(p & 0xFF);
    EXPECT_EQ(reds, (std::vector<uint32_t>{0, 64, 128, 191}));
    for (uint32_t p : ramp->pixels) EXPECT_EQ(p >> 24, 0xFFu);
}

TEST(Bitmap32, BackgroundRemovalSpreadsNeighbourColoursAndSmoothingSoftensEdges) {
    const uint32_t M = 0xFFFF00FFu, G = 0xFF00FF00u;
    // Bottom-left is magenta: every magenta pixel goes.
    const std::vector<uint32_t> px = {M, G, M, M, M, M};
    auto b = Own(GR_Bitmap32_FromPixels(px.data(), 3, 2, true, false));
    EXPECT_EQ(b->pixels[0], 0x0000FF00u);  // right of it is green: its colour, alpha 0
    EXPECT_EQ(b->pixels[1], G);
    EXPECT_EQ(b->pixels[2], 0x0000FF00u);  // left neighbour green
    EXPECT_EQ(b->pixels[4], 0x0000FF00u);  // above is green
    EXPECT_EQ(b->pixels[3], 0x00FF00FFu);  // no opaque neighbour: keeps its own colour
    // Left before right before above before below.
    const uint32_t R = 0xFF0000FFu, B = 0xFFFF0000u;
    const std::vector<uint32_t> cross = {M, M, R, G, M, B, M, M, M, M, M, M};
    auto c = Own(GR_Bitmap32_FromPixels(cross.data(), 3, 4, true, false));
    EXPECT_EQ(c->pixels[0], 0x0000FF00u);   // below: green
    EXPECT_EQ(c->pixels[1], 0x000000FFu);   // right: red
    EXPECT_EQ(c->pixels[4], 0x0000FF00u);   // left: green, before right and above
    EXPECT_EQ(c->pixels[7], 0x00FFFFFFu & M);  // nothing opaque around it
    EXPECT_EQ(c->pixels[8], 0x00FF0000u);   // above: blue
    EXPECT_EQ(c->pixels[6], 0x0000FF00u);   // above: green
    // With smoothing the green pixel loses 32 for each transparent pixel around it (five).
    auto s = Own(GR_Bitmap32_FromPixels(px.data(), 3, 2, true, true));
    EXPECT_EQ(s->pixels[1] >> 24, 255u - 5 * 32);
}

TEST(Bitmap32, RegionsResizeAndBounds) {
    auto b = FromRows(3, {1, 2, 3});
    struct Region {
        int x, y, w, h;
        bool valid;
    } regions[] = {{0, 0, 3, 1, true}, {1, 0, 2, 1, true}, {-1, 0, 2, 1, false}, {2, 0, 2, 1, false}, {0, 0, 0, 1, false}, {0, 1, 1, 1, false}};
    for (const Region& r : regions) {
        auto part = Own(GR_Bitmap32_CreateFromRegion(b.get(), r.x, r.y, r.w, r.h));
        EXPECT_EQ(part->valid, r.valid) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_EQ(part->pixels.size(), r.valid ? size_t(r.w * r.h) : 0u);
    }
    GR_Bitmap32_Resize(b.get(), 2, 1);
    EXPECT_EQ(b->pixels, (std::vector<uint32_t>{1, 2}));
    GR_Bitmap32_Resize(b.get(), 4, 2);
    EXPECT_EQ(b->pixels, (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2}));

    struct Bounds {
        std::vector<uint32_t> pixels;
        int w;
        bool any;
        SRect r;
    } bounds[] = {
        {std::vector<uint32_t>(100, 0x00FFFFFFu), 10, false, {9, 9, 0, 0}},
        {{0, 0, 0, 0x01000000u, 0, 0}, 3, true, {0, 1, 0, 1}},
        {{0, 0xFF000000u, 0xFF000000u, 0, 0, 0}, 3, true, {1, 0, 2, 0}},
        // The extremes on different rows, with empty rows above and below.
        {{0, 0, 0, 0, 0, 0, 0x80000000u, 0, 0, 0, 0, 0, 0x80000000u, 0, 0x80000000u, 0, 0, 0, 0, 0}, 5, true, {1, 1, 4, 2}},
        {{0, 0, 0, 0x80000000u, 0, 0, 0, 0, 0, 0x80000000u, 0, 0, 0}, 3, true, {0, 1, 0, 3}},  // the first column only
        {{0, 0, 0x80000000u, 0, 0, 0x80000000u, 0, 0, 0}, 3, true, {2, 0, 2, 1}},             // the last column only
    };
    for (const Bounds& c : bounds) {
        auto img = FromRows(c.w, c.pixels);
        SRect r{};
        EXPECT_EQ(GR_Bitmap32_FindBounds(img.get(), r), c.any);
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{c.r.left, c.r.top, c.r.right, c.r.bottom}));
    }
    auto invalid = Own(GR_Bitmap32_Create(0, 0));
    SRect r{5, 5, 5, 5};
    EXPECT_FALSE(GR_Bitmap32_FindBounds(invalid.get(), r));
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
}

TEST(Bitmap32, AlphaFromAnotherImageTakesTheSmaller) {
    auto b = FromRows(2, {0xFF000000u, 0x10000000u});
    auto o = FromRows(2, {0x00303030u, 0x00FFFFFFu});
    GR_Bitmap32_AlphaFromBitmap(b.get(), o.get());
    EXPECT_EQ(b->pixels[0] >> 24, 0x30u);
    EXPECT_EQ(b->pixels[1] >> 24, 0x10u);
}

TEST(PlatformBitmap, BMPFilesReadTopRowFirstAndEightBitBecomesOpaque) {
    // 2 x 2, 24-bit, bottom row first in the file.
    const std::vector<uint8_t> rows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto b = LoadBMP(MakeBMP(2, 2, 24, {}, rows24));
    ASSERT_TRUE(b->HasBlock());
    EXPECT_EQ(b->GetPixelFormat(), BITMAP_24BIT);
    auto opaque = Own(GR_Bitmap32_FromBitmapOpaque(b.get(), false, false));
    ASSERT_TRUE(opaque->valid);
    EXPECT_EQ(opaque->pixels[0], 0xFF090807u);  // the file's last row is the top
    EXPECT_EQ(opaque->pixels[3], 0xFF060504u);
    EXPECT_FALSE(Own(GR_Bitmap32_FromBitmap(b.get(), false, false))->valid);  // only 32-bit keeps alpha

    const std::vector<uint8_t> palette = {10, 20, 30, 0, 40, 50, 60, 0};
    auto p = LoadBMP(MakeBMP(2, 1, 8, palette, {1, 0}));
    ASSERT_TRUE(p->HasBlock());
    EXPECT_EQ(p->GetPixelFormat(), BITMAP_32BIT);
    auto img = Own(GR_Bitmap32_FromBitmap(p.get(), false, false));
    EXPECT_EQ(img->pixels, (std::vector<uint32_t>{0xFF3C3228u, 0xFF1E140Au}));

    // Cut short, not a BMP, or no data: the bitmap stays clear.
    std::vector<uint8_t> cut = MakeBMP(4, 4, 32, {}, std::vector<uint8_t>(64, 1));
    cut.resize(80);
    for (const auto& file : {cut, std::vector<uint8_t>{'X', 'Y', 0, 0}, std::vector<uint8_t>{'B', 'M'}})
        EXPECT_FALSE(LoadBMP(file)->HasBlock());
}

TEST(PlatformBitmap, ImageListsHandOutCopiesAndRoundTrip) {
    const std::vector<uint32_t> px = {0x11223344u, 0x55667788u, 0x99AABBCCu};
    std::unique_ptr<TImageList> list(TImageList::CreateFromPixels(px.data(), 3, 1));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetBitmap(1), nullptr);
    std::unique_ptr<TBitmap> b(list->GetBitmap(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPitch(), 12);
    auto img = Own(GR_Bitmap32_FromBitmap(b.get(), false, false));
    EXPECT_EQ(img->pixels, px);
    std::unique_ptr<TBitmap> back(GR_Bitmap32_ToBitmap(img.get()));
    CBitmap32 target;
    GR_Bitmap32_LoadFromBitmap(&target, back.get(), false, false, true);
    EXPECT_EQ(target.pixels, px);
    GR_Bitmap32_LoadFromBitmap(&target, back.get(), false, false, false);
    EXPECT_EQ(target.pixels[0], 0xFF223344u);
    auto invalid = Own(GR_Bitmap32_Create(0, 5));
    EXPECT_EQ(GR_Bitmap32_ToBitmap(invalid.get()), nullptr);
}
