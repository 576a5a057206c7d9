/*
 * Holds two pixel containers and converts between them. TBitmap keeps a BMP file image, minus its
 * leading "BM", in one byte block; its width, height, format and row pitch are read from or
 * written to that header. LoadFromStream fills it from BMP data, putting the rows top first and
 * expanding 8-bit palettes to 32 bits. CBitmap32 is a plain array of 32-bit pixels, row by row
 * from the top, with valid false for an empty image. The GR_Bitmap32 functions create such arrays
 * and edit them in place: keying out a background, spreading colours into transparent pixels,
 * fading edges, taking alpha from another image, resizing and finding the opaque bounds.
 */
#include "Graphics/Graphics_Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Support/Support_Stream.h"

namespace {

// Bytes per row. Rows are not padded, and for 1 and 4 bits a partial byte at the end is dropped:
// width 13 at 1 bit gives 1.
int PitchOf(int format, int width) {
    switch (format) {
    case BITMAP_1BIT: return width / 8;
    case BITMAP_4BIT: return width / 2;
    case BITMAP_8BIT: return width;
    case BITMAP_15BIT:
    case BITMAP_16BIT: return width * 2;
    case BITMAP_24BIT: return width * 3;
    default: return width * 4;
    }
}

// Any depth not listed, 32 included, is treated as 32-bit.
int FormatOfDepth(int bits) {
    switch (bits) {
    case 1: return BITMAP_1BIT;
    case 4: return BITMAP_4BIT;
    case 8: return BITMAP_8BIT;
    case 15: return BITMAP_15BIT;
    case 16: return BITMAP_16BIT;
    case 24: return BITMAP_24BIT;
    default: return BITMAP_32BIT;
    }
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 52-byte header of a block built in memory over 32-bit pixels.
std::vector<uint8_t> MemoryBlock(int width, int height) {
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> block(bytes + TBitmap::kHeader, 0);
    // The fields follow the BMP layout shifted back by two bytes: total size at 0, pixel offset at
    // 8, info header size at 12, width and height at 16 and 20, one plane at 24 and 32 bits per
    // pixel at 26. All pixels start at zero.
    PutLe32(&block[0], uint32_t(block.size()));
    PutLe32(&block[8], TBitmap::kHeader);
    PutLe32(&block[12], 40);
    PutLe32(&block[16], uint32_t(width));
    PutLe32(&block[20], uint32_t(height));
    block[24] = 1;
    block[26] = 32;
    return block;
}

// Blends one 8-bit channel linearly and rounds to nearest: a 0, b 255 and f 0.5 give 127.5, which
// lrint rounds to 128.
uint8_t ChannelMix(uint32_t c1, uint32_t c2, int shift, double f) {
    const double a = double((c1 >> shift) & 0xFF), b = double((c2 >> shift) & 0xFF);
    return uint8_t(lrint((1.0 - f) * a + f * b));
}

uint32_t Mix(uint32_t c1, uint32_t c2, double f) {
    // Alpha is always set to 255, whatever the inputs hold.
    return uint32_t(ChannelMix(c1, c2, 0, f)) | uint32_t(ChannelMix(c1, c2, 8, f)) << 8 | uint32_t(ChannelMix(c1, c2, 16, f)) << 16 | 0xFF000000u;
}

void RemoveBackground(CBitmap32* b, bool smooth) {
    if (!b->valid) return;
    // The key is the RGB of the first pixel of the last row. Every pixel with that RGB becomes the
    // key with alpha 0, whatever its alpha was.
    const uint32_t key = b->pixels[size_t(b->height - 1) * size_t(b->width)] & 0x00FFFFFFu;
    // Eight pixels at a time and without a branch, which compilers turn into
    // vector instructions.
    uint32_t* p = b->pixels.data();
    const size_t n = b->pixels.size();
    auto keyed = [key](uint32_t c) { return (c & 0x00FFFFFFu) == key ? key : c; };
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t j = 0; j < 8; ++j) p[i + j] = keyed(p[i + j]);
    for (; i < n; ++i) p[i] = keyed(p[i]);
    // Keyed pixels then take a neighbour's colour, and with smooth set the pixels next to them
    // lose alpha.
    GR_Bitmap32_SpreadEdgeColours(b);
    if (smooth) GR_Bitmap32_SmoothEdges(b);
}

}  // namespace

// ---- TBitmap ------------------------------------------------------------------------------

void TBitmap::UpdatePitch() { m_pitch = PitchOf(m_format, m_width); }

void TBitmap::SetWidth(int width) {
    m_width = width;
    UpdatePitch();
    // Each setter bumps the change count and recomputes the pitch; the block itself is not
    // resized.
    ++m_changes;
}

void TBitmap::SetHeight(int height) {
    m_height = height;
    UpdatePitch();
    ++m_changes;
}

void TBitmap::SetPixelFormat(int format) {
    m_format = format;
    UpdatePitch();
    ++m_changes;
}

uint8_t* TBitmap::GetScanLine(int row, uint8_t** rowStart, int* pitch) {
    if (m_block.empty()) {
        // With no block yet, one of height times pitch bytes plus the header is made and zeroed,
        // with only the pixel offset set; negative sizes count as 0.
        m_block.assign(size_t(std::max(m_height, 0)) * size_t(std::max(m_pitch, 0)) + kHeader, 0);
        PutLe32(&m_block[8], kHeader);
        m_pixelOffset = kHeader;
    }
    uint8_t* pixels = m_block.data() + m_pixelOffset;
    // rowStart is null for a row outside 0..height-1; the pixel base is returned either way.
    if (rowStart) *rowStart = row >= 0 && row < m_height ? pixels + size_t(row) * size_t(m_pitch) : nullptr;
    if (pitch) *pitch = m_pitch;
    return pixels;
}

void TBitmap::Clear() {
    // Width, height and format stay; only the pixel block goes.
    m_block.clear();
    m_pixelOffset = 0;
    ++m_changes;
}

void TBitmap::Assign(const TBitmap& other) {
    if (&other == this) return;
    // Clear bumps this bitmap's change count; other's count is not copied.
    Clear();
    m_width = other.m_width;
    m_height = other.m_height;
    m_format = other.m_format;
    m_pitch = other.m_pitch;
    m_block = other.m_block;
    m_pixelOffset = other.m_pixelOffset;
}

void TBitmap::SetFromBlock(std::vector<uint8_t> block) {
    if (block.size() < size_t(kHeader)) return;
    const uint32_t offset = Le32(&block[8]);
    const int w = int(Le32(&block[16])), h = int(Le32(&block[20]));
    // The check divides so that large sizes cannot overflow: width 10 and height 3 need at least
    // 120 bytes after the offset. A rejected block leaves the bitmap unchanged.
    if (w < 0 || h < 0 || offset > block.size() || (block.size() - offset) / 4 / std::max(w, 1) < size_t(h)) return;
    m_block = std::move(block);
    m_pixelOffset = offset;
    m_width = w;
    m_height = h;
    // The offset counts from the block start, as MemoryBlock writes it, and the format is always
    // taken as 32-bit.
    m_format = BITMAP_32BIT;
    m_pitch = 4 * w;
    ++m_changes;
}

bool TBitmap::ParseHeader() {
    if (m_block.size() < size_t(kHeader)) return false;
    const uint32_t offset = Le32(&m_block[8]);
    const int32_t w = int32_t(Le32(&m_block[16])), h = int32_t(Le32(&m_block[20]));
    const int bits = m_block[26] | m_block[27] << 8;
    // Width must be 1 to 32768, and height nonzero with magnitude up to 32768; a negative height
    // marks rows stored top first.
    if (offset < 2 || w <= 0 || h == 0 || w > 1 << 15 || std::abs(h) > 1 << 15) return false;
    m_format = FormatOfDepth(bits);
    m_width = w;
    m_height = std::abs(h);
    UpdatePitch();
    m_pixelOffset = offset - 2;  // the file's offset counts the "BM" the block lacks
    // Fails unless every row fits between the pixel offset and the end of the block.
    return m_pixelOffset <= m_block.size() && (m_block.size() - m_pixelOffset) / std::max(m_pitch, 1) >= size_t(m_height);
}

void TBitmap::LoadBMP(const uint8_t* file, size_t size) {
    // Needs size of at least 2, which LoadFromStream checks. A header that fails leaves the bitmap
    // cleared.
    m_block.assign(file + 2, file + size);
    if (!ParseHeader()) {
        Clear();
        return;
    }
    // Rows are stored bottom first unless the height is negative.
    if (int32_t(Le32(&m_block[20])) > 0)
        for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(m_block.begin() + long(m_pixelOffset + size_t(top) * m_pitch),
                             m_block.begin() + long(m_pixelOffset + size_t(top + 1) * m_pitch),
                             m_block.begin() + long(m_pixelOffset + size_t(bottom) * m_pitch));
    // Formats other than 8-bit keep their bytes as read.
    if (m_format != BITMAP_8BIT) return;
    // 8-bit: each index picks a palette entry (B, G, R, unused after the info
    // header); the pixel keeps the file's byte order and is opaque.
    const size_t paletteAt = kHeader, entries = m_pixelOffset > paletteAt ? (m_pixelOffset - paletteAt) / 4 : 0;
    std::vector<uint8_t> out = MemoryBlock(m_width, m_height);
    memcpy(out.data(), m_block.data(), kHeader);
    // The copied header keeps the file's other fields, then gets the new size, offset and 32-bit
    // depth.
    PutLe32(&out[0], uint32_t(out.size()));
    PutLe32(&out[8], kHeader);
    out[26] = 32;
    out[27] = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const size_t k = m_block[m_pixelOffset + size_t(y) * m_pitch + size_t(x)];
            uint8_t* d = &out[kHeader + (size_t(y) * m_width + x) * 4];
            // The palette is every 4 bytes between the header and the pixels, so 1024 bytes give
            // 256 entries. An index past the palette leaves the colour bytes at zero, so the pixel
            // reads as opaque black.
            if (k < entries) memcpy(d, &m_block[paletteAt + k * 4], 3);
            d[3] = 255;
        }
    m_block = std::move(out);
    m_pixelOffset = kHeader;
    m_format = BITMAP_32BIT;
    UpdatePitch();
}

void TBitmap::LoadFromStream(CStream* stream) {
    Clear();
    if (!stream || stream->GetSize() < 2) return;
    const uint8_t* data = stream->GetData();
    const size_t size = size_t(stream->GetSize());
    // Only data starting with "BM" is loaded; anything else leaves the bitmap empty.
    if (data[0] == 'B' && data[1] == 'M') LoadBMP(data, size);
}

// ---- TImageList ---------------------------------------------------------------------------

TImageList* TImageList::CreateFromPixels(const uint32_t* pixels, int width, int height) {
    auto* list = new TImageList;
    // Bad input gives a list with no images rather than null.
    if (!pixels || width < 1 || height < 1) return list;
    list->m_block = MemoryBlock(width, height);
    memcpy(list->m_block.data() + TBitmap::kHeader, pixels, size_t(width) * size_t(height) * 4);
    list->m_count = 1;
    return list;
}

// The caller owns the returned bitmap. Every index in range gives a copy of the one stored block.
TBitmap* TImageList::GetBitmap(int n) const {
    if (n < 0 || n >= m_count) return nullptr;
    auto* b = new TBitmap;
    b->SetFromBlock(m_block);
    return b;
}

// ---- CBitmap32 ----------------------------------------------------------------------------

CBitmap32* GR_Bitmap32_Create(int width, int height) {
    auto* b = new CBitmap32;
    // Sizes below 1 give an invalid, empty bitmap; otherwise all pixels start at 0, transparent
    // black.
    if (width < 1 || height < 1) return b;
    b->valid = true;
    b->width = width;
    b->height = height;
    b->pixels.assign(size_t(width) * size_t(height), 0);
    return b;
}

CBitmap32* GR_Bitmap32_Copy(const CBitmap32* bitmap) {
    if (!bitmap) return nullptr;
    auto* b = new CBitmap32;
    b->valid = bitmap->valid;
    b->width = bitmap->width;
    b->height = bitmap->height;
    // An invalid source gives an invalid copy that keeps its width and height but has no pixels.
    if (bitmap->valid) b->pixels = bitmap->pixels;
    return b;
}

CBitmap32* GR_Bitmap32_CreateFilled(int width, int height, uint32_t colour) {
    // Sizes below 2, including 0 and negatives, become 1, so the result is always valid; alpha is
    // forced to 255.
    CBitmap32* b = GR_Bitmap32_Create(width < 2 ? 1 : width, height < 2 ? 1 : height);
    std::fill(b->pixels.begin(), b->pixels.end(), colour | 0xFF000000u);
    return b;
}

CBitmap32* GR_Bitmap32_CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    CBitmap32* b = GR_Bitmap32_Create(w, h);
    std::fill(b->pixels.begin(), b->pixels.end(), 0xFF000000u);  // undrawn pixels are black
    // Sizes below 1 give a single black pixel.
    if (width < 1 || height < 1) return b;
    auto at = [b, w](int x, int y) -> uint32_t& { return b->pixels[size_t(y) * size_t(w) + size_t(x)]; };
    const int shorter = std::min(w, h);
    // Kind 3 draws shrinking ellipses. For 8 x 8 the rings l 0..3 take f 0, 0.25, 0.5 and 0.75 of
    // the way from colour1 to colour2.
    if (kind == 3) {
        std::fill(b->pixels.begin(), b->pixels.end(), Mix(colour1, colour2, 0.0));
        // Rings from the outside in; each inner ring overwrites the last.
        for (int l = 0; l < shorter / 2; ++l) {
            const uint32_t c = Mix(colour1, colour2, 2.0 * l / shorter);
            const double rx = (w - 2.0 * l) / 2.0, ry = (h - 2.0 * l) / 2.0;
            for (int y = l; y < h - l; ++y)
                for (int x = l; x < w - l; ++x) {
                    const double dx = x - w / 2.0, dy = y - h / 2.0;
                    if (dx * dx / (rx * rx) + dy * dy / (ry * ry) <= 1.0) at(x, y) = c;
                }
        }
        return b;
    }
    // Any other kind leaves the image black.
    if (kind < 0 || kind > 5) return b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double f = 0;
            switch (kind) {
            // Kinds 0 and 1 run across x or down y. f reaches (w-1)/w at the far edge, so colour2
            // itself is never reached.
            case 0: f = double(x) / w; break;
            case 1: f = double(y) / h; break;
            // Kind 2 grows with the distance to the nearest edge: in a 5 x 5 image the centre is 2
            // from every edge, so f is 0.8. Kinds 4 and 5 do this along x or y alone, so both
            // sides are colour1.
            case 2: f = 2.0 / shorter * std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)); break;
            case 4: f = 2.0 / w * std::min(x, w - 1 - x); break;
            case 5: f = 2.0 / h * std::min(y, h - 1 - y); break;
            }
            at(x, y) = Mix(colour1, colour2, f);
        }
    return b;
}

CBitmap32* GR_Bitmap32_CreateFromRegion(const CBitmap32* bitmap, int x, int y, int width, int height) {
    // Written as width > bitmap->width - x so that the sum cannot overflow. Any region not wholly
    // inside the source gives an invalid, empty bitmap.
    if (!bitmap || !bitmap->valid || x < 0 || y < 0 || width <= 0 || height <= 0 || width > bitmap->width - x || height > bitmap->height - y)
        return GR_Bitmap32_Create(0, 0);
    auto* b = new CBitmap32;
    b->valid = true;
    b->width = width;
    b->height = height;
    // Filled row by row, without clearing it first.
    b->pixels.reserve(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r) {
        const uint32_t* row = &bitmap->pixels[size_t(y + r) * size_t(bitmap->width) + size_t(x)];
        b->pixels.insert(b->pixels.end(), row, row + width);
    }
    return b;
}

CBitmap32* GR_Bitmap32_FromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool smooth) {
    // Null pixels with a positive size still give a valid bitmap of that size, all zero.
    if (!pixels || width < 1 || height < 1) return GR_Bitmap32_Create(width, height);
    auto* b = new CBitmap32;
    b->valid = true;
    b->width = width;
    b->height = height;
    b->pixels.reserve(size_t(width) * size_t(height));
    b->pixels.insert(b->pixels.end(), pixels, pixels + size_t(width) * size_t(height));
    if (removeBack) RemoveBackground(b, smooth);
    return b;
}

CBitmap32* GR_Bitmap32_FromBitmap(const TBitmap* bitmap, bool removeBack, bool smooth) {
    if (!bitmap || bitmap->GetPixelFormat() != BITMAP_32BIT || !bitmap->HasBlock()) return GR_Bitmap32_Create(0, 0);
    // Only 32-bit bitmaps are taken, with their alpha byte kept. Their pitch is exactly 4 times
    // the width, so the block reads as one pixel array.
    return GR_Bitmap32_FromPixels(reinterpret_cast<const uint32_t*>(bitmap->Pixels()), bitmap->GetWidth(), bitmap->GetHeight(), removeBack,
                                  smooth);
}

CBitmap32* GR_Bitmap32_FromBitmapOpaque(const TBitmap* bitmap, bool removeBack, bool smooth) {
    const int format = bitmap ? bitmap->GetPixelFormat() : 0;
    if (!bitmap || (format != BITMAP_24BIT && format != BITMAP_32BIT) || !bitmap->HasBlock()) return GR_Bitmap32_Create(0, 0);
    CBitmap32* b = GR_Bitmap32_Create(bitmap->GetWidth(), bitmap->GetHeight());
    if (!b->valid) return b;
    const int bytes = format == BITMAP_24BIT ? 3 : 4;
    for (int y = 0; y < b->height; ++y) {
        // Rows are stepped by the pitch. The fourth byte of 32-bit rows is ignored and alpha is
        // set to 255.
        const uint8_t* s = bitmap->Pixels() + size_t(y) * size_t(bitmap->GetPitch());
        for (int x = 0; x < b->width; ++x, s += bytes)
            b->pixels[size_t(y) * b->width + x] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | 0xFF000000u;
    }
    if (removeBack) RemoveBackground(b, smooth);
    return b;
}

CBitmap32* GR_Bitmap32_FromBitmapPlain(const TBitmap* bitmap, bool removeBack, bool smooth) {
    if (!bitmap) return GR_Bitmap32_Create(0, 0);
    const int format = bitmap->GetPixelFormat();
    // 24- and 32-bit bitmaps go straight to the opaque reader.
    if (format == BITMAP_24BIT || format == BITMAP_32BIT) return GR_Bitmap32_FromBitmapOpaque(bitmap, removeBack, smooth);
    TBitmap copy;
    copy.Assign(*bitmap);
    return GR_Bitmap32_FromBitmapOpaque(&copy, removeBack, smooth);
}

void GR_Bitmap32_LoadFromBitmap(CBitmap32* target, const TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha) {
    if (!target) return;
    // keepAlpha picks the reader that keeps the alpha byte. The result replaces target's contents,
    // and the temporary is deleted.
    CBitmap32* made = keepAlpha ? GR_Bitmap32_FromBitmap(bitmap, removeBack, smooth) : GR_Bitmap32_FromBitmapPlain(bitmap, removeBack, smooth);
    *target = std::move(*made);
    delete made;
}

TBitmap* GR_Bitmap32_ToBitmap(const CBitmap32* bitmap) {
    // Returns null for an invalid bitmap; otherwise a new 32-bit TBitmap that the caller owns,
    // holding a copy of the pixels.
    if (!bitmap || !bitmap->valid) return nullptr;
    std::vector<uint8_t> block = MemoryBlock(bitmap->width, bitmap->height);
    memcpy(block.data() + TBitmap::kHeader, bitmap->pixels.data(), bitmap->pixels.size() * 4);
    auto* b = new TBitmap;
    b->SetFromBlock(std::move(block));
    return b;
}

void GR_Bitmap32_SpreadEdgeColours(CBitmap32* b) {
    if (!b || !b->valid) return;
    const int w = b->width, h = b->height;
    // Only transparent pixels change and they stay transparent, so the
    // neighbours already visited read as they were: the order does not matter.
    for (int y = 0; y < h; ++y) {
        uint32_t* row = b->pixels.data() + size_t(y) * size_t(w);
        const uint32_t* above = y > 0 ? row - w : nullptr;
        const uint32_t* below = y + 1 < h ? row + w : nullptr;
        for (int x = 0; x < w; ++x) {
            if (row[x] >> 24) continue;
            // Left, right, above, below: the first opaque one gives its colour.
            uint32_t n = 0;
            if (x > 0 && (row[x - 1] >> 24)) n = row[x - 1];
            else if (x + 1 < w && (row[x + 1] >> 24)) n = row[x + 1];
            else if (above && (above[x] >> 24)) n = above[x];
            else if (below && (below[x] >> 24)) n = below[x];
            // n stays 0 when no neighbour is opaque, and the pixel is then left as it was;
            // otherwise the neighbour's colour is copied with alpha 0.
            if (n) row[x] = n & 0x00FFFFFFu;
        }
    }
}

void GR_Bitmap32_SmoothEdges(CBitmap32* b) {
    if (!b || !b->valid) return;
    const int w = b->width, h = b->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each transparent pixel takes 32 off the alpha of every neighbour in its 3 x 3 block
            // that still has at least 32. An opaque pixel with three transparent neighbours drops
            // from 255 to 159, and a 255 pixel never goes below 31.
            if (b->pixels[size_t(y) * w + x] >> 24) continue;
            for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy)
                for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, w - 1); ++xx) {
                    uint32_t& p = b->pixels[size_t(yy) * w + xx];
                    if ((p >> 24) >= 32) p -= 32u << 24;
                }
        }
}

void GR_Bitmap32_AlphaFromBitmap(CBitmap32* bitmap, const CBitmap32* other) {
    if (!bitmap || !other || !bitmap->valid) return;
    for (int y = 0; y < bitmap->height && y < other->height; ++y)
        for (int x = 0; x < bitmap->width && x < other->width; ++x) {
            uint32_t& p = bitmap->pixels[size_t(y) * bitmap->width + x];
            const uint32_t o = other->pixels[size_t(y) * other->width + x];
            // Brightness is the plain average of red, green and blue. (30, 60, 90) gives 60, so an
            // alpha of 255 becomes 60 and an alpha of 40 stays 40. Only the area both images cover
            // changes.
            const uint32_t brightness = ((o & 0xFF) + ((o >> 8) & 0xFF) + ((o >> 16) & 0xFF)) / 3;
            const uint32_t alpha = p >> 24;
            p = (p & 0x00FFFFFFu) | (alpha < brightness ? alpha : brightness) << 24;
        }
}

void GR_Bitmap32_Resize(CBitmap32* b, int width, int height) {
    // Invalid bitmaps, sizes below 1 and an unchanged size return without any work.
    if (!b || !b->valid || width < 1 || height < 1 || (width == b->width && height == b->height)) return;
    std::vector<uint32_t> out(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each new pixel takes the nearest source pixel: the source index is width * x / new
            // width, rounded down and computed in 64 bits. Shrinking 4 columns to 2 takes columns
            // 0 and 2.
            const int sx = int(int64_t(b->width) * x / width), sy = int(int64_t(b->height) * y / height);
            out[size_t(y) * width + x] = b->pixels[size_t(sy) * b->width + sx];
        }
    b->pixels = std::move(out);
    b->width = width;
    b->height = height;
}

bool GR_Bitmap32_FindBounds(const CBitmap32* bitmap, SRect& bounds) {
    // An invalid bitmap leaves the bounds at all zeros and returns false.
    bounds = SRect{0, 0, 0, 0};
    if (!bitmap || !bitmap->valid) return false;
    const int w = bitmap->width, h = bitmap->height;
    auto row = [&](int y) { return bitmap->pixels.data() + size_t(y) * size_t(w); };
    // The first row with an opaque pixel gives the top and a first left and
    // right; the last one the bottom. The rows between are searched only
    // outside the columns found so far, which for most images ends at once
    // (left starts at the last column and right at the first, so an opaque
    // pixel there needs no search).
    int t = 0;
    while (t < h && !std::any_of(row(t), row(t) + w, [](uint32_t p) { return (p >> 24) != 0; })) ++t;
    if (t == h) {
        // With no opaque pixel the bounds come back as (w-1, h-1, 0, 0), with right before left,
        // and the result is false.
        bounds = SRect{w - 1, h - 1, 0, 0};
        return false;
    }
    int btm = h - 1;
    while (btm > t && !std::any_of(row(btm), row(btm) + w, [](uint32_t p) { return (p >> 24) != 0; })) --btm;
    int l = w - 1, r = 0;
    for (int y = t; y <= btm; ++y) {
        const uint32_t* p = row(y);
        for (int x = 0; x < l; ++x)
            if (p[x] >> 24) {
                l = x;
                break;
            }
        for (int x = w - 1; x > r; --x)
            if (p[x] >> 24) {
                r = x;
                break;
            }
    }
    // The bounds are inclusive: a single opaque pixel at (3, 2) gives left and right 3, and top
    // and bottom 2.
    bounds = SRect{l, t, r, btm};
    return true;
}
