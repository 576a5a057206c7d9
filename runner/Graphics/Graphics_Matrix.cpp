/*
 * Keeps the five matrices the renderer draws with in one store, builds matrices for callers, and
 * clears render targets. Setting world, view or projection first flushes the pending batch, so
 * queued vertices still draw with the old matrices. It then recomputes world-view and
 * world-view-projection from the stored ones, hands the whole store to the game shader in use, and
 * bumps a counter that built-in programs compare. Matrices are 16 floats row by row with
 * translation in elements 12 to 14; a product a times b applies a first, so world-view is world
 * times view. A clear either issues a GL clear under a pushed render state or, with the workaround
 * flag, draws a full-screen strip through identity matrices and then restores the old ones.
 */
#include "Graphics/Graphics_Matrix.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Run/Run_Lists.h"

// Indexed by the MATRIX_ constants: world, view and projection sit in 0 to 2 (the only ones
// GR_SetMatrix accepts and the three the clear workaround saves), and the two derived products sit
// in 3 and 4. All five start as identity and are uploaded together as five matrices from element
// 0.
float GR_MatrixStore[5][16] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
};
// Rises by one on every matrix change and wraps as an unsigned value, so readers should compare it
// for inequality only.
uint32_t GR_MatrixChangeCounter = 0;
// Written only by a clear that includes colour on the ordinary path; the workaround path leaves it
// alone.
uint32_t GR_LastClearColour = 0;
// Counts every clear that gets past the early return, including those skipped because they would
// change nothing.
int GR_ClearCount = 0;
// Selects drawing a full-screen strip in place of a GL clear.
bool GR_ClearWorkaround = false;

namespace {

// Degrees to radians (pi / 180), used by the rotation builders only.
constexpr float kDegToRad = 0.017453292f;

// A zero vector stays zero, so no NaN reaches a matrix.
void Normalise(float* v) {
    const float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}
void Cross(float* out, const float* a, const float* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The derived matrices must be rebuilt in this order because world-view-projection reads
// world-view. Passing false reuses the stored world-view and suits a change of projection alone.
void Recompute(bool worldOrView) {
    if (worldOrView) Matrix_Multiply(GR_MatrixStore[MATRIX_WORLD_VIEW], GR_MatrixStore[MATRIX_WORLD], GR_MatrixStore[MATRIX_VIEW]);
    Matrix_Multiply(GR_MatrixStore[MATRIX_WORLD_VIEW_PROJECTION], GR_MatrixStore[MATRIX_WORLD_VIEW], GR_MatrixStore[MATRIX_PROJECTION]);
}

void AfterChange() {
    // A game shader in use gets the new matrices at once; built-in programs compare the counter.
    if (const SShaderProgram* p = ShaderManager_GetProgram(ShaderManager_AppliedProgram()))
        if (p->uniforms[SU_MATRICES] != -1) GLC_UniformMatrixV(p->uniforms[SU_MATRICES], 4, 5, GR_MatrixStore[0]);
    ++GR_MatrixChangeCounter;
    GR_MarkViewBoundsDirty();
}

}  // namespace

void Matrix_Identity(float* out) {
    memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// Bitwise comparison: a negative zero or any rounding error makes a matrix count as not identity.
bool Matrix_IsIdentity(const float* m) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return memcmp(m, kIdentity, sizeof kIdentity) == 0;
}

// out may be a or b. Both paths read every input before writing: the SSE path loads b up front and
// builds all four rows in locals, and the scalar path fills a local product before copying it out.
void Matrix_Multiply(float* out, const float* a, const float* b) {
#if defined(__SSE2__)
    // Each row of the product as a sum of b's rows scaled by the row of a, a
    // column per lane: the same products added in the same order as one
    // element at a time, so the same bits.
    const __m128 b0 = _mm_loadu_ps(b), b1 = _mm_loadu_ps(b + 4), b2 = _mm_loadu_ps(b + 8), b3 = _mm_loadu_ps(b + 12);
    __m128 rows[4];
    for (int r = 0; r < 4; ++r) {
        const float* row = a + r * 4;
        rows[r] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(row[0]), b0), _mm_mul_ps(_mm_set1_ps(row[1]), b1)),
                                        _mm_mul_ps(_mm_set1_ps(row[2]), b2)),
                             _mm_mul_ps(_mm_set1_ps(row[3]), b3));
    }
    for (int r = 0; r < 4; ++r) _mm_storeu_ps(out + r * 4, rows[r]);
#else
    float product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
    memcpy(out, product, sizeof product);
#endif
}

// Inverts in place by cofactors. With a determinant of exactly zero it returns 0 and leaves m
// untouched, while a nearly singular matrix still returns 1 with very large elements.
int Matrix_Inverse(float* m) {
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) return 0;
    for (int i = 0; i < 16; ++i) m[i] = inv[i] / det;
    return 1;
}

// The z axis points from eye to target and x is up crossed with z, the left-handed form. If up is
// parallel to the view direction, x comes out zero and stays zero through Normalise, which gives a
// degenerate matrix without NaN.
void Matrix_BuildLookAt(float* out, const float* eye, const float* target, const float* up) {
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    Normalise(u);
    float x[3], y[3];
    Cross(x, u, z);
    Normalise(x);
    Cross(y, z, x);
    Normalise(y);
    const float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
    memcpy(out, m, sizeof m);
}

// Angles are in degrees for all three axis rotations.
void Matrix_BuildRotationX(float* out, float deg) {
    const float c = cosf(deg * kDegToRad), s = sinf(deg * kDegToRad);
    const float m[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
    memcpy(out, m, sizeof m);
}
void Matrix_BuildRotationY(float* out, float deg) {
    const float c = cosf(deg * kDegToRad), s = sinf(deg * kDegToRad);
    const float m[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    memcpy(out, m, sizeof m);
}
void Matrix_BuildRotationZ(float* out, float deg) {
    const float c = cosf(deg * kDegToRad), s = sinf(deg * kDegToRad);
    const float m[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    memcpy(out, m, sizeof m);
}
// The caller's axis array is normalised in place and so changes. The angle is in degrees.
void Matrix_BuildRotationAxis(float* out, float* axis, float deg) {
    Normalise(axis);
    const float c = cosf(deg * kDegToRad), s = sinf(deg * kDegToRad), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float m[16] = {x * x * t + c,     x * y * t + z * s, x * z * t - y * s, 0, x * y * t - z * s, y * y * t + c, y * z * t + x * s, 0,
                         x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0, 0,                 0,             0,                 1};
    memcpy(out, m, sizeof m);
}

// A zero width, height or depth range leaves identity. Setting out[11] to 1 carries view z into w.
// Example: with zn 1 and zf 101, out[10] is 1.01 and out[14] is -1.01, so z = 1 gives depth 0 / 1
// = 0 and z = 101 gives (102.01 - 1.01) / 101 = 1.
void Matrix_BuildPerspective(float* out, float w, float h, float zn, float zf) {
    Matrix_Identity(out);
    if (w == 0 || h == 0 || zn == zf) return;
    memset(out, 0, 16 * sizeof(float));
    out[0] = 2 * zn / w;
    out[5] = 2 * zn / h;
    out[10] = zf / (zf - zn);
    out[11] = 1;
    out[14] = -zn * zf / (zf - zn);
}

// Unlike the rotations, fov is in radians here, because tanf takes it without conversion. For
// example, fov = pi / 2 gives ys = 1, so out[5] is 1 and out[0] is 1 / aspect.
void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float zn, float zf) {
    Matrix_Identity(out);
    if (fov == 0 || aspect == 0 || zn == zf) return;
    const float ys = 1.0f / tanf(fov / 2);
    memset(out, 0, 16 * sizeof(float));
    out[0] = ys / aspect;
    out[5] = ys;
    out[10] = zf / (zf - zn);
    out[11] = 1;
    out[14] = -zn * zf / (zf - zn);
}

// Centred on the origin with no x or y offset. Depth maps zn to 0 and zf to 1: with zn 0 and zf
// 10, out[10] is 0.1 and out[14] is 0, so z = 10 gives 1.
void Matrix_BuildOrtho(float* out, float w, float h, float zn, float zf) {
    Matrix_Identity(out);
    if (w == 0 || h == 0 || zn == zf) return;
    out[0] = 2 / w;
    out[5] = 2 / h;
    out[10] = 1 / (zf - zn);
    out[14] = zn / (zn - zf);
}

// ---- the store ---------------------------------------------------------------------------

void GR_GetMatrix(int which, float* out) {
    // An index outside 0 to 4 leaves out unchanged.
    if (which >= 0 && which < 5) memcpy(out, GR_MatrixStore[which], 16 * sizeof(float));
}

void GR_SetMatrix(int which, const float* m) {
    // Only world, view and projection can be set, and nothing happens while the GL device is down.
    if (!GR_GLDeviceUp || which < 0 || which > 2) return;
    GR_Batch_Flush();
    memcpy(GR_MatrixStore[which], m, 16 * sizeof(float));
    if (which == MATRIX_PROJECTION) {
        Recompute(false);
        GR_ApplyRenderStateGL(RS_CULLMODE, g_GPUApplied.cullMode);
    } else {
        Recompute(true);
    }
    AfterChange();
}

// A null pointer keeps that stored matrix. All three changes share one flush, one recompute and
// one upload.
void GR_SetMatrices(const float* world, const float* view, const float* projection) {
    if (!GR_GLDeviceUp) return;
    GR_Batch_Flush();
    if (view) memcpy(GR_MatrixStore[MATRIX_VIEW], view, 16 * sizeof(float));
    if (projection) memcpy(GR_MatrixStore[MATRIX_PROJECTION], projection, 16 * sizeof(float));
    if (world) memcpy(GR_MatrixStore[MATRIX_WORLD], world, 16 * sizeof(float));
    // The full recompute also covers a new projection, so the projection-only branch is needed
    // only when world and view are both null.
    if (world || view) Recompute(true);
    else if (projection) Recompute(false);
    if (projection) GR_ApplyRenderStateGL(RS_CULLMODE, g_GPUApplied.cullMode);
    AfterChange();
}

// ---- clearing ------------------------------------------------------------------------------

void GR_Clear(uint32_t colour, int stencil, int flags, float depth) {
    // Bit 1 of flags clears colour and bit 2 clears depth and stencil. With flags of zero nothing
    // happens and nothing is counted.
    if (flags == 0 || !GR_GLDeviceUp) return;
    GR_Batch_Flush();
    if (!GR_ClearWorkaround) {
        if (flags & 1) GR_LastClearColour = colour;
        // A surface holding what the clear would write keeps it: the game
        // clears its layers every frame whether or not anything was drawn.
        if (!g_GRDrawLogOn && TexturesM_ClearChangesNothing(flags & 3, colour, stencil)) {
            ++GR_ClearCount;
            return;
        }
        // The forced states let the clear reach every channel, depth and stencil bit regardless of
        // the game's state. Push and Pop restore that state afterwards.
        g_GPUState.Push();
        g_GPUState.SetRenderState(RS_COLORWRITEENABLE, 15);
        g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
        g_GPUState.SetRenderState(RS_STENCILWRITEMASK, -1);
        g_GPUState.SetRenderState(RS_ZWRITEENABLE, 1);
        g_GPUState.SetRenderState(RS_STENCILENABLE, 1);
        GLbitfield mask = 0;
        if (flags & 1) {
            // The colour's low byte is red and its top byte is alpha, each scaled from 0 to 255
            // into 0 to 1.
            GLC_ClearColor(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f,
                           float(colour >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & 2) {
            // Depth is always cleared to 1 here; the depth argument is used only by the workaround
            // path.
            GLC_ClearDepthf(1.0f);
            GLC_ClearStencil(stencil);
            mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        g_GPUState.Apply();
        DebugBar_Begin(0xFF808080u, "Clear");
        const SViewPort& v = GR_ViewPort;
        int tw = 0, th = 0;
        GR_TargetSize(&tw, &th);
        // Width and height are compared with the target both ways round, so a view port with its
        // sides swapped also counts as whole. The scissor test is turned off so the clear reaches
        // past the scissor box, then turned on again.
        const bool whole = v.x == 0 && v.y == 0 && (v.w == tw || v.h == tw) && (v.h == th || v.w == th);
        if (whole) GLC_Disable(GL_SCISSOR_TEST);
        GLC_Clear(mask);
        if (whole) GLC_Enable(GL_SCISSOR_TEST);
        // Whether it reached all of a surface (its scissor box is the GL view
        // port), for the clears and draws of it that can be left out.
        int sw = 0, sh = 0;
        TexturesM_TargetSize(&sw, &sh);
        const SViewPort& g = GR_GLViewPort;
        // The sums are taken in 64 bits so that a large view port offset plus its size cannot
        // overflow.
        const bool covered = g.x <= 0 && g.y <= 0 && int64_t(g.x) + g.w >= sw && int64_t(g.y) + g.h >= sh;
        TexturesM_NoteTargetCleared(flags & 3, colour, stencil, whole || covered);
        DebugBar_End();
        g_GPUState.Pop();
    } else {
        // Only world, view and projection are saved, because GR_SetMatrices below replaces them
        // and restoring them recomputes the two derived matrices.
        float saved[3][16];
        memcpy(saved, GR_MatrixStore, sizeof saved);
        const int shader = ShaderManager_RequestedProgram();
        g_GPUState.Push();
        ShaderManager_RequestProgram(-1);
        g_GPUState.SetRenderState(RS_ZTESTENABLE, 0);
        g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
        g_GPUState.SetRenderState(RS_ALPHATESTENABLE, 0);
        g_GPUState.SetRenderState(RS_LIGHTING, 0);
        g_GPUState.SetRenderState(RS_CULLMODE, 0);
        g_GPUState.SetRenderState(RS_COLORWRITEENABLE, (flags & 1) ? 15 : 0);
        g_GPUState.SetRenderState(RS_ZWRITEENABLE, (flags & 2) ? 1 : 0);
        float identity[16];
        Matrix_Identity(identity);
        GR_SetMatrices(identity, identity, identity);
        // Four 16-byte vertices at the clip-space corners. With all matrices set to identity,
        // these positions land on the edges of the target at the given depth. The flush draws them
        // while the forced state is still in place.
        auto* v = static_cast<SVertexPosColour*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLESTRIP, nullptr, 16, 4));
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) v[i] = SVertexPosColour{corners[i][0], corners[i][1], depth, colour};
        GR_Batch_Flush();
        g_GPUState.Pop();
        GR_SetMatrices(saved[MATRIX_WORLD], saved[MATRIX_VIEW], saved[MATRIX_PROJECTION]);
        ShaderManager_RequestProgram(shader);
        GR_Batch_Flush();
    }
    ++GR_ClearCount;
}

// Leaves the stencil value at 0.
void GR_Clear(uint32_t colour, int flags, float depth) { GR_Clear(colour, 0, flags, depth); }
