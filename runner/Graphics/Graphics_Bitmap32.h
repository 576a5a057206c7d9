// Images built or edited on the CPU: TBitmap, a block laid out like a BMP file
// without its "BM", handed out by TImageList; and CBitmap32, a plain 32-bit
// image (bytes R, G, B, A in memory, rows from the top) with the operations the
// sprite and background resources need.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CStream;

struct SRect {
    int left, top, right, bottom;
};

// Pixel formats of a TBitmap; the row pitch follows from the format.
enum : int { BITMAP_1BIT = 1, BITMAP_4BIT, BITMAP_8BIT, BITMAP_15BIT, BITMAP_16BIT, BITMAP_24BIT, BITMAP_32BIT };

class TBitmap {
public:
    // Offset of the pixels in a block built in memory (header and info header).
    static constexpr int kHeader = 52;

    // Reads a BMP file (an 8-bit one becomes 32-bit); anything else leaves it clear.
    void LoadFromStream(CStream* stream);
    void SetWidth(int width);
    int GetWidth() const { return m_width; }
    void SetHeight(int height);
    int GetHeight() const { return m_height; }
    void SetPixelFormat(int format);
    int GetPixelFormat() const { return m_format; }
    // The pixels, a block of height x pitch bytes made (cleared) on first use;
    // the row's start and the pitch when asked for.
    uint8_t* GetScanLine(int row, uint8_t** rowStart, int* pitch);
    void Unlock(void*) {}
    void Assign(const TBitmap& other);
    void Clear();
    void* GetHandle() const { return nullptr; }
    // Adopts a block built in memory (52-byte header, 32-bit pixels).
    void SetFromBlock(std::vector<uint8_t> block);
    int GetPitch() const { return m_pitch; }
    int GetChangeCount() const { return m_changes; }
    bool HasBlock() const { return !m_block.empty(); }
    const uint8_t* Pixels() const { return m_block.empty() ? nullptr : m_block.data() + m_pixelOffset; }

private:
    void UpdatePitch();
    bool ParseHeader();  // block as read from a file: the offset counts the "BM"
    void LoadBMP(const uint8_t* file, size_t size);

    std::vector<uint8_t> m_block;
    size_t m_pixelOffset = 0;
    int m_format = BITMAP_32BIT;
    int m_width = 0, m_height = 0, m_pitch = 0;
    int m_changes = -1;
};

class TImageList {
public:
    // One 32-bit image holding a copy of the pixels.
    static TImageList* CreateFromPixels(const uint32_t* pixels, int width, int height);
    int GetCount() const { return m_count; }
    // A new bitmap with a copy of image n; null when n is not below the count.
    TBitmap* GetBitmap(int n) const;

private:
    std::vector<uint8_t> m_block;
    int m_count = 0;
};

struct CBitmap32 {
    bool valid = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row after row, width x height
};

CBitmap32* GR_Bitmap32_Create(int width, int height);  // cleared to 0; invalid when a side is below 1
CBitmap32* GR_Bitmap32_Copy(const CBitmap32* bitmap);
// Sides below 2 become 1; every pixel is the colour (0xBBGGRR), opaque.
CBitmap32* GR_Bitmap32_CreateFilled(int width, int height, uint32_t colour);
// A gradient from colour 1 to colour 2 (0xBBGGRR), opaque, at least 1 x 1.
// Kinds: 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 double horizontal,
// 5 double vertical; any other kind leaves the image black.
CBitmap32* GR_Bitmap32_CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind);
// Valid only when the rectangle lies inside a valid source.
CBitmap32* GR_Bitmap32_CreateFromRegion(const CBitmap32* bitmap, int x, int y, int width, int height);
// Pixels as given; with removeBack every pixel of the bottom-left pixel's colour
// becomes transparent and takes a neighbour's colour, and smooth then softens
// the edges next to it.
CBitmap32* GR_Bitmap32_FromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool smooth);
// 32-bit platform bitmaps with their alpha; anything else is invalid.
CBitmap32* GR_Bitmap32_FromBitmap(const TBitmap* bitmap, bool removeBack, bool smooth);
// 24- and 32-bit platform bitmaps made opaque; anything else is invalid.
CBitmap32* GR_Bitmap32_FromBitmapOpaque(const TBitmap* bitmap, bool removeBack, bool smooth);
CBitmap32* GR_Bitmap32_FromBitmapPlain(const TBitmap* bitmap, bool removeBack, bool smooth);
void GR_Bitmap32_LoadFromBitmap(CBitmap32* target, const TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha);
// A new 32-bit platform bitmap of the pixels; null for an invalid bitmap.
TBitmap* GR_Bitmap32_ToBitmap(const CBitmap32* bitmap);
void GR_Bitmap32_SpreadEdgeColours(CBitmap32* bitmap);
void GR_Bitmap32_SmoothEdges(CBitmap32* bitmap);
// Each pixel's alpha := min(its alpha, (r + g + b) / 3 of the other's pixel).
void GR_Bitmap32_AlphaFromBitmap(CBitmap32* bitmap, const CBitmap32* other);
// Nearest neighbour: output (x, y) takes source (oldW * x / w, oldH * y / h).
void GR_Bitmap32_Resize(CBitmap32* bitmap, int width, int height);
// The rectangle of pixels with non-zero alpha, true when there is one. With none
// the bounds are (w - 1, h - 1, 0, 0); for an invalid bitmap all zero.
bool GR_Bitmap32_FindBounds(const CBitmap32* bitmap, SRect& bounds);
inline int GR_Bitmap32_GetWidth(const CBitmap32* b) { return b ? b->width : 0; }
inline int GR_Bitmap32_GetHeight(const CBitmap32* b) { return b ? b->height : 0; }
