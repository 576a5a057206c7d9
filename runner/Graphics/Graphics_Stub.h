// The least of the graphics services that the resource stores call: 32-bit CPU
// bitmaps, a CPU-side texture table, the batch flush, the frame counter, the image
// decoders and the textured-quad entry points. The graphics backend replaces these
// bodies; until then textures live only in memory, draws are recorded, and no
// image format is decoded unless a decoder is installed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics/Graphics_TPE.h"

// 32-bit pixels, alpha in the top byte (bytes R, G, B, A in memory).
struct CBitmap32 {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row after row, width x height
};

struct SRect {
    int left, top, right, bottom;
};

CBitmap32* GR_Bitmap32_Create(int width, int height);  // cleared to 0
CBitmap32* GR_Bitmap32_Copy(const CBitmap32* bitmap);
CBitmap32* GR_Bitmap32_CreateFilled(int width, int height, uint32_t colour);
CBitmap32* GR_Bitmap32_CreateFromRegion(const CBitmap32* bitmap, int x, int y, int width, int height);
// Pixels as given (plain), or with every pixel of the bottom-left pixel's colour
// made transparent when removeBack is set.
CBitmap32* GR_Bitmap32_FromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool smooth);
// Each pixel's alpha := min(its alpha, (r + g + b) / 3 of the other's pixel).
void GR_Bitmap32_AlphaFromBitmap(CBitmap32* bitmap, const CBitmap32* other);
// The rectangle of pixels with non-zero alpha; false when there is none.
bool GR_Bitmap32_FindBounds(const CBitmap32* bitmap, SRect& bounds);

// Texture table. Every texture keeps its pixels on the CPU. A texture made over
// encoded image data (source) holds no pixels until its first use: looking it up
// decodes it once; a failed decode leaves it at size 0.
struct STextureSlot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool loaded = false;
    const uint8_t* source = nullptr;  // encoded image, not owned
    size_t sourceSize = 0;
    bool decoded = true;  // false while the source waits to be decoded
    uint32_t flags = 0;   // TEXTURE_FLAG_* (Graphics_Texture.h)
    int levels = 0;       // mip level count given by the archive
};
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);  // -1 for null
int GR_Texture_CreateEmpty(int width, int height);
// A texture over encoded image data, sized from the image header only.
int GR_Texture_CreateOver(const uint8_t* data, size_t size, uint32_t flags);
void GR_Texture_Free(int id);
bool GR_Texture_Exists(int id);
STextureSlot* GR_Texture_Get(int id);  // null for a bad or free id; decodes a pending source
// The slot without decoding a pending source.
STextureSlot* GR_Texture_Peek(int id);
void GR_Texture_Prefetch(int id);
void GR_Texture_UploadRect(int id, int x, int y, int width, int height);
int GR_GetMaxTextureSize();
// A new block (MemoryManager) of width x height pixels read from a texture; null
// when the id or the rectangle is bad.
uint32_t* Graphics_ReadTexturePixels(int id, int x, int y, int width, int height);

void GR_Batch_Flush();
extern int GR_FrameCount;  // frames displayed so far

// Image decoders: a new block of 32-bit pixels (MemoryManager) or null.
uint32_t* JPEG_Decode(const uint8_t* data, size_t length, int* width, int* height, int flags);
uint32_t* GIF_Decode(const uint8_t* data, size_t length, int* width, int* height, int flags);
// PNG through libpng unless a test decoder is installed.
uint32_t* LoadPNGToBitmap32(const uint8_t* data, size_t length, int* width, int* height, int flags);
void FreeLoadedPNG(uint32_t* pixels);

// Textured quads. Each answers 1, or 0 for a bad target.
int GR_TPE_DrawSimple(TPE entry, float x, float y);
int GR_Texture_DrawSimple(int texture, float x, float y);
int GR_TPE_Draw(TPE entry, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha);
int GR_Texture_Draw(int texture, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha);
int GR_TPE_DrawPart(TPE entry, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle, float alpha);
int GR_Texture_DrawPart(int texture, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle, float alpha);
int GR_TPE_DrawGeneral(TPE entry, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle, float alpha);
int GR_Texture_DrawGeneral(int texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle, float alpha);
int GR_TPE_DrawTiled(TPE entry, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
int GR_Texture_DrawTiled(int texture, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);

// Stand-in state visible to tests.
struct SGRStubDraw {
    const char* call = nullptr;  // name of the last draw entry point called
    TPE entry;
    int texture = -1;
    float args[12] = {};
    int count = 0;  // draws recorded so far
};
extern SGRStubDraw g_GRStubDraw;
extern int g_GRStubFlushCount;
extern int g_GRStubUploadCount;
extern int g_GRStubMaxTextureSize;
using GRStubDecoder = uint32_t* (*)(const uint8_t* data, size_t length, int* width, int* height);
// Installs one decoder used by all three formats (null: nothing decodes).
void GR_Stub_SetDecoder(GRStubDecoder decoder);
