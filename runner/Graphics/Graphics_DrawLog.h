// The draw log: a seam above GL for tests and tools. While g_GRDrawLogOn is
// set, every textured-quad call (with its arguments) and every batch as it is
// flushed (with its vertices) is kept, at most kGRDrawLogMax records; drawing
// goes on as usual.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_TPE.h"

class CTexture;

constexpr size_t kGRDrawLogMax = 4096;
struct SGRDrawRecord {
    const char* call = nullptr;  // the quad routine, or "GR_Batch_Flush"
    TPE entry;
    int texture = -1;  // quads: the index drawn; batches: the batch texture's index (-1 for none or outside the table)
    const CTexture* object = nullptr;  // batches: the batch texture
    uint32_t colours[4] = {};  // corner colours (top-left, top-right, bottom-right, bottom-left)
    float alpha = 0;
    float args[12] = {};  // the float arguments after the colours, in order
    int primitive = 0;    // batches
    int vertexSize = 0;   // batches
    std::vector<SVertexPosColourTex> vertices;  // batches, in the 24-byte layout (16-byte vertices get u and v 0, 36-byte ones lose the normal)
};
extern std::vector<SGRDrawRecord> g_GRDrawLog;
extern bool g_GRDrawLogOn;  // off at start
extern int g_GRFlushCount;  // batch flushes so far (logged or not)

// Forgets the records and drops the pending batch without drawing it.
void GR_DrawLog_Reset();
void GR_DrawLog_Batch(int kind, const CTexture* texture, int layout, int count, const void* vertices);
void GR_DrawLog_Quad(const char* call, TPE entry, int texture, std::initializer_list<float> args, uint32_t c1, uint32_t c2, uint32_t c3,
                     uint32_t c4, float alpha);
