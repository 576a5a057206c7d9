// Vertex buffers that scripts fill element by element in a user vertex
// format, freeze into a GL buffer and submit to the vertex batch.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_Batch.h"

struct SVertexBuffer {
    uint8_t* data = nullptr;  // absent once frozen
    uint32_t capacity = 0;
    uint32_t written = 0;
    int32_t elementsPerVertex = 0;
    uint32_t progress = 0;  // element mask (checking writers) or element count (unchecked)
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;
    int32_t contentFormat = -1;
    int32_t format = -1;  // the building format's id while building
    SGLVertexBuffer gpu;
    bool hasGPU = false;
};

SVertexBuffer* VertexBuffer_Get(int id);
int VertexBuffer_Create(uint32_t size);
void VertexBuffer_ReleaseAllGPU();
void VertexBuffer_FreeAll();
// Draws the buffer's content as kind with the texture value (-1 none, else a
// texture-table index); the checks are the caller's.
void VertexBuffer_Submit(SVertexBuffer* buffer, int kind, int64_t texture);
void Vertex_RegisterFunctions();
// Points the switchable names to the checking routines (checking true) or the unchecked ones.
void Vertex_RegisterFastFunctions(bool checking);
