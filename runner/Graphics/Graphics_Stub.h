// The least of the graphics services that the resource stores call: a CPU-side
// texture table, the batch flush, the frame counter and the
// textured-quad entry points. The graphics backend replaces these bodies; until
// then textures live only in memory and draws are recorded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_TPE.h"

class CTexture;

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
    CTexture* object = nullptr;  // the GL texture object, made on first use
};
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);  // -1 for null
int GR_Texture_CreateEmpty(int width, int height);
// A texture holding the decoded PNG; -1 when the bytes do not decode.
int GR_Texture_CreateFromPNG(const uint8_t* data, size_t length);
// A texture over encoded image data, sized from the image header only.
int GR_Texture_CreateOver(const uint8_t* data, size_t size, uint32_t flags);
void GR_Texture_Free(int id);
bool GR_Texture_Exists(int id);
STextureSlot* GR_Texture_Get(int id);  // null for a bad or free id; decodes a pending source
// The slot without decoding a pending source.
STextureSlot* GR_Texture_Peek(int id);
void GR_Texture_Prefetch(int id);
void GR_Texture_UploadRect(int id, int x, int y, int width, int height);
// A new block (MemoryManager) of width x height pixels read from a texture; null
// when the id or the rectangle is bad.
uint32_t* Graphics_ReadTexturePixels(int id, int x, int y, int width, int height);

extern int GR_FrameCount;  // frames displayed so far
// The texture object of a slot, made over its pixels at the first ask (its
// textureIndex is the slot); null for a bad or free id.
CTexture* GR_Texture_GetGLObject(int id);

extern float GR_Depth;           // z of every 2-D vertex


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

// Stand-in state visible to tests, and the draw recorder: a seam above GL that,
// while g_GRStubRecordCalls is set, keeps every textured-quad call and every
// batch as it is flushed (besides drawing it), at most kGRStubMaxCalls records.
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
// Batches are recorded as "GR_Batch_Flush" with their vertices in the 24-byte
// layout (16-byte vertices get u and v 0); texture is the batch texture's table
// slot (-1 for none or a texture outside the table).
constexpr size_t kGRStubMaxCalls = 4096;
struct SGRStubCall {
    const char* call = nullptr;
    TPE entry;
    int texture = -1;
    const CTexture* object = nullptr;  // batches: the batch texture
    uint32_t colours[4] = {};  // corner colours (top-left, top-right, bottom-right, bottom-left)
    float alpha = 0;
    float args[12] = {};  // as in g_GRStubDraw: the float arguments after the colours, in order
    int primitive = 0;    // batches
    int vertexSize = 0;   // batches
    std::vector<SVertexPosColourTex> vertices;
};
extern std::vector<SGRStubCall> g_GRStubCalls;
extern bool g_GRStubRecordCalls;  // off at start
// Forgets the recorded calls and drops the pending batch without recording it.
void GR_Stub_ResetCalls();
void GR_Stub_RecordBatch(int kind, const CTexture* texture, int layout, int count, const void* vertices);
