// The vertex batch: every draw reserves vertices here, writes them in place,
// and the batch draws everything of one primitive kind, texture and vertex
// layout with one glDrawArrays. Lazily set GPU state and program switches take
// effect at its flushes. Frozen vertex buffers draw through the same path from
// GL buffer objects.
#pragma once
#include <cstdint>

class CTexture;

struct SVertexPosColour {
    float x, y, z;
    uint32_t colour;  // alpha << 24 | 0xBBGGRR
};
struct SVertexPosColourTex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct SVertexPosNormalColourTex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SVertexPosColour) == 16 && sizeof(SVertexPosColourTex) == 24 && sizeof(SVertexPosNormalColourTex) == 36,
              "vertex layouts");

enum : int {
    GR_PRIM_POINTLIST = 1,
    GR_PRIM_LINELIST = 2,
    GR_PRIM_LINESTRIP = 3,
    GR_PRIM_TRIANGLELIST = 4,
    GR_PRIM_TRIANGLESTRIP = 5,
    GR_PRIM_TRIANGLEFAN = 6,
};

constexpr int32_t VERTEX_FORMAT_ID_BIT = 0x1000000;  // layouts with this bit are user format ids

// Room for n vertices of the layout (16, 24, 36 bytes, or a format id), drawn
// as kind with the texture (null: the default white texture). Never null; the
// address holds until the next batch call.
void* GR_Batch_AllocVerts(int kind, CTexture* texture, int layout, int n);
void GR_Batch_UnreserveVerts(int n);
void GR_Batch_Flush();
void GR_Batch_Reset();
// Gives the vertex memory back, closing the batch without drawing (a process
// that starts its graphics again from nothing, and tests).
void GR_Batch_Free();
int GR_GetMaxBatchVerts();   // 16384
int GR_GetMaxBatchBytes();   // 589824
int GR_CanDrawFrozenBuffers();
// Drops the texture from the pending batch (the texture is being freed).
void GR_Batch_ForgetTexture(CTexture* texture);
// Bytes of batch memory held, and flushes that closed a batch (the overlay's draw calls).
int GR_Batch_CapacityBytes();
extern int GR_BatchCount;
// The stage the batch binds its texture to.
extern int GR_BaseTextureStage;

// Draws count vertices at data (null: offset 0 of the bound GL array buffer).
void GR_DrawVertices(int kind, int count, const void* data, int layout);
void GR_DisableVertexAttribs();
// Bytes per vertex of a layout: 16, 24, 36, a format's size, or 1 (with the
// log line) for an id that names no usable format.
int GR_LayoutStride(int layout);

// GL buffer record of a frozen vertex buffer.
struct SGLVertexBuffer {
    uint32_t name = 0xFFFFFFFFu;  // none
    int layout = 0, stride = 0, count = 0, usage = 0;
};
int GR_VertexBuffer_InitGL(SGLVertexBuffer* record, int layout, int count, int usage);
void GR_VertexBuffer_Upload(SGLVertexBuffer* record, const void* data, int size);
bool GR_VertexBuffer_HasGL(const SGLVertexBuffer* record);
void GR_VertexBuffer_Draw(int kind, int count, int layout, CTexture* texture, SGLVertexBuffer* record);
void GR_VertexBuffer_ReleaseGL(SGLVertexBuffer* record);
