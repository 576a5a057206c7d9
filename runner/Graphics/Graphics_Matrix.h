// 4 x 4 matrices (16 floats, row-major, row vectors: p' = p x M, left-handed
// look-at and projections) and the matrix store: view, projection, world and
// their two products, with a counter the built-in programs compare before
// uploading them again. Also the clear of the current render target.
#pragma once
#include <cstdint>

enum : int { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2, MATRIX_WORLD_VIEW = 3, MATRIX_WORLD_VIEW_PROJECTION = 4 };

void Matrix_Identity(float* out);
// Bit for bit the identity (a -0 entry is not).
bool Matrix_IsIdentity(const float* m);
void Matrix_Multiply(float* out, const float* a, const float* b);
int Matrix_Inverse(float* m);
void Matrix_BuildLookAt(float* out, const float* eye, const float* target, const float* up);
void Matrix_BuildRotationX(float* out, float degrees);
void Matrix_BuildRotationY(float* out, float degrees);
void Matrix_BuildRotationZ(float* out, float degrees);
void Matrix_BuildRotationAxis(float* out, float* axis, float degrees);
void Matrix_BuildPerspective(float* out, float w, float h, float zn, float zf);
void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float zn, float zf);
void Matrix_BuildOrtho(float* out, float w, float h, float zn, float zf);

extern float GR_MatrixStore[5][16];
extern uint32_t GR_MatrixChangeCounter;

void GR_GetMatrix(int which, float* out);
void GR_SetMatrix(int which, const float* m);
void GR_SetMatrices(const float* world, const float* view, const float* projection);

// flags bit 0 colour, bit 1 depth and stencil; the quad form ("-intel") draws at depth.
void GR_Clear(uint32_t colour, int stencil, int flags, float depth);
void GR_Clear(uint32_t colour, int flags, float depth);
extern uint32_t GR_LastClearColour;
extern int GR_ClearCount;
// "-intel": every clear of the run takes the quad form (a full-target strip
// through the batch) instead of glClear.
extern bool GR_ClearWorkaround;

// The 3-D group of built-ins: the legacy d3d_* names while the newer-format
// flag is off; the matrix and flush names always; the matrix stack, gpu_* and
// draw_light_* names while it is on.
void D3D_RegisterFunctions();
