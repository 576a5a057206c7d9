// Free 3-D geometry: one builder of 36-byte vertices filled between a begin
// and an end call or by the six shapes, handed to the vertex batch as one
// primitive, or to the model recorder while a model records its geometry.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_Batch.h"

class GraphicsRecorder;
// Set while a model's geometry is being recorded (null otherwise).
extern GraphicsRecorder* g_ActiveRecorder;
void GraphicsRecorder_AddPrimitive(GraphicsRecorder* recorder, int kind, int count, const SVertexPosNormalColourTex* vertices);

// Texture values: -1 none, else a texture-table index; any other value is no texture.
void D3D_PrimitiveBegin(int kind, int64_t texture);
void D3D_Vertex(float x, float y, float z);
void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void D3D_VertexTexture(float x, float y, float z, float u, float v);
void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour, float alpha);
void D3D_PrimitiveEnd();

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat);
void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat, bool closed, int steps);
void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat, bool closed, int steps);
void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat, int steps);
void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat);
void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat, float vrepeat);

// The builder as it stands (tests).
int D3D_PrimitiveCount();
const SVertexPosNormalColourTex* D3D_PrimitiveVertices();

// The d3d_primitive_*, d3d_vertex* and d3d_draw_* built-ins (older format).
void D3D_RegisterPrimitiveFunctions();
// The d3d_model_* built-ins (older format).
void D3D_RegisterModelFunctions();
