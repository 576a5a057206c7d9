// The 3-D state and the d3d_* / draw_light_* built-ins, and the registration
// of the whole 3-D group.
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3DPrimitive.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Run/Run_Lists.h"

// Eight light records, indexed 0..7. Each define and enable call updates this copy and forwards
// the same values to the GR_Light_* functions, and draw_light_get reads its answer back from here.
SD3DLight g_D3DLights[8] = {};
// Starts white, and D3D_ResetState sets it back to this value.
uint32_t g_D3DAmbient = 0xFFFFFFFFu;
bool g_D3DLightingEnabled = false;

// Set through GR_SetDepth and cleared to 0 by D3D_ResetState.
float GR_Depth = 0.0f;

namespace {

constexpr float kDegToRad = 0.017453292f;
// The stack holds up to 51 world matrices, so a push fails once s_transformTop reaches 50.
constexpr int kTransformSlots = 51;

float s_transformStack[kTransformSlots][16];
// Index of the top matrix in s_transformStack; -1 means the stack is empty.
int s_transformTop = -1;

// Used by the light built-ins for a bad index or argument count, after which they return without
// changing any state.
void NonFatal(const char* text) { Code_Error_Report(text, false); }

// Unpacks a colour word with red in the low byte into 0..1 floats. The alpha byte is ignored and
// alpha is set to 1. For example, 0x00FF8000 gives red 0, green 128/255 and blue 1.
void SetColour(float* out, uint32_t colour) {
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

}  // namespace

// Replaces whatever the value held with a new array filled from index n-1 down to 0; with n of 0
// the array is left empty.
void Graphics_MakeRealArray(SValue& result, const double* values, int n) {
    result.SetUndefined();
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    for (int i = n - 1; i >= 0; --i) {
        const SValue v = SValue::Real(values[i]);
        Code_SetArrayElement(&result, &v, i);
    }
}

// ---- modes and switches ---------------------------------------------------------------------

int D3D_Start(int mode) {
    // Any nonzero mode counts as on. Asking for the mode already in force changes nothing and
    // skips the flush.
    const bool on = mode != 0;
    if (on == D3D_Mode) return 1;
    // Submits the batched vertices before perspective and hidden-surface change, so draws queued
    // under the old mode are not sent with the new settings.
    GR_Batch_Flush();
    D3D_Mode = on;
    // Turning 3-D mode on also turns perspective and hidden-surface removal on, and turning it off
    // turns both off.
    GR_D3D_SetPerspective(on);
    GR_D3D_SetHidden(on);
    return 1;
}

void GR_SetDepth(float depth) {
    // For example, 20000 is stored as 16000 and -50 as -50. A NaN depth fails both comparisons and
    // is stored unchanged.
    if (D3D_Mode || Run_NewFormat) GR_Depth = depth < -16000.0f ? -16000.0f : depth > 16000.0f ? 16000.0f : depth;
    else GR_Depth = 0.0f;
}

// ---- lights ---------------------------------------------------------------------------------

bool D3D_Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour) {
    // Any index outside 0..7 answers false, and the caller then reports kLightRange.
    if (index < 0 || index > 7) return false;
    const float length = sqrtf(dx * dx + dy * dy + dz * dz);
    // The negated test also catches a NaN component. It answers true, so no error is reported even
    // though nothing was stored.
    if (!(length > 0.0f)) return true;  // no direction to normalise: the light stays as it was
    // For example, (0, 0, 2) normalises to (0, 0, 1).
    const float n[3] = {dx / length, dy / length, dz / length};
    SD3DLight& l = g_D3DLights[index];
    // The stored record holds the negated normal with w 1, while GR_Light_DefineDirection below
    // receives the normal without negation.
    l.direction[0] = -n[0];
    l.direction[1] = -n[1];
    l.direction[2] = -n[2];
    l.direction[3] = 1.0f;
    // The point-light fields are zeroed so the record holds only the directional form.
    memset(l.posRange, 0, sizeof l.posRange);
    SetColour(l.colour, colour);
    l.kind = 0;
    // The alpha byte is forced to 255 for the GPU side, matching the alpha of 1 that SetColour
    // stores.
    GR_Light_DefineDirection(index, colour | 0xFF000000u, n[0], n[1], n[2]);
    return true;
}

// Only the index is checked; position and range are stored as given, including a zero or negative
// range.
bool D3D_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour) {
    if (index < 0 || index > 7) return false;
    SD3DLight& l = g_D3DLights[index];
    l.posRange[0] = x;
    l.posRange[1] = y;
    l.posRange[2] = z;
    l.posRange[3] = range;
    // The direction is zeroed, and kind 1 makes draw_light_get report posRange instead.
    memset(l.direction, 0, sizeof l.direction);
    SetColour(l.colour, colour);
    l.kind = 1;
    GR_Light_DefinePoint(index, colour | 0xFF000000u, x, y, z, range);
    return true;
}

bool D3D_Light_Enable(int index, bool on) {
    if (index < 0 || index > 7) return false;
    // Stored as a float so that draw_light_get can copy it straight into its result array.
    g_D3DLights[index].enabled = on ? 1.0f : 0.0f;
    GR_Light_Enable(index, on);
    return true;
}

void D3D_Light_SetAmbient(uint32_t colour) {
    g_D3DAmbient = colour;
    GR_Light_SetAmbient(colour);
}

void D3D_ResetState() {
    for (int i = 0; i < 8; ++i) {
        // Only lights currently marked enabled are switched off on the GPU side before the record
        // is zeroed. A zeroed record reads as directional (kind 0) and disabled.
        if (g_D3DLights[i].enabled != 0.0f) GR_Light_Enable(i, false);
        g_D3DLights[i] = SD3DLight{};
    }
    g_D3DAmbient = 0xFFFFFFFFu;
    g_D3DLightingEnabled = false;
    // Empties the transform stack by index alone; the stored matrices stay in memory but can no
    // longer be reached.
    s_transformTop = -1;
    // Flushes and turns perspective and hidden-surface removal off only if 3-D mode was on.
    D3D_Start(0);
    // Set after D3D_Start, so depth is 0 whichever mode was active before.
    GR_Depth = 0.0f;
}

namespace {

// ---- transforms -----------------------------------------------------------------------------

void World(float* m) { GR_GetMatrix(MATRIX_WORLD, m); }

// Without add, m replaces the world matrix. With add, the new world is Matrix_Multiply(world, m),
// so repeated add calls compose with the transform already in place.
void SetOrAdd(const float* m, bool add) {
    if (!add) {
        GR_SetMatrix(MATRIX_WORLD, m);
        return;
    }
    float world[16], product[16];
    World(world);
    Matrix_Multiply(product, world, m);
    GR_SetMatrix(MATRIX_WORLD, product);
}

// The translation goes in m[12..14], the same slots that F_transform_vertex adds as the offset.
void Translation(float* m, float x, float y, float z) {
    Matrix_Identity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}
// A zero scale on an axis collapses every vertex onto that axis's origin plane.
void Scaling(float* m, float x, float y, float z) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
}
// Axis 0 is x, axis 1 is y, and any other value is z. Example: 90 degrees about z gives c 0 and s
// 1, so m[1] is -1 and m[4] is 1. Through F_transform_vertex, the point (1,0,0) then maps to
// (0,-1,0).
void Rotation(float* m, int axis, float degrees) {
    const float a = degrees * kDegToRad, c = cosf(a), s = sinf(a);
    memset(m, 0, 16 * sizeof(float));
    m[15] = 1.0f;
    switch (axis) {
        case 0: m[0] = 1, m[5] = c, m[6] = -s, m[9] = s, m[10] = c; break;
        case 1: m[0] = c, m[2] = s, m[5] = 1, m[8] = -s, m[10] = c; break;
        default: m[0] = c, m[1] = -s, m[4] = s, m[5] = c, m[10] = 1; break;
    }
}
// False for a zero axis, which names no rotation.
bool AxisRotation(float* m, float xa, float ya, float za, float degrees) {
    // A zero or NaN axis answers false, and the callers then skip the matrix entirely, leaving the
    // world unchanged even in set mode.
    const float length = sqrtf(xa * xa + ya * ya + za * za);
    if (!(length > 0.0f)) return false;
    const float x = xa / length, y = ya / length, z = za / length;
    // The angle is negated so that an axis of (0,0,1) or (1,0,0) yields the same entries as
    // Rotation for z or x. For example, m[1] works out to -sin and m[4] to sin, as in the z case.
    const float t = -degrees * kDegToRad, s = sinf(t), c = cosf(t), k = 1.0f - c;
    memset(m, 0, 16 * sizeof(float));
    m[0] = c + x * x * k;
    m[1] = x * y * k + z * s;
    m[2] = x * z * k - y * s;
    m[4] = x * y * k - z * s;
    m[5] = c + y * y * k;
    m[6] = y * z * k + x * s;
    m[8] = x * z * k + y * s;
    m[9] = y * z * k - x * s;
    m[10] = c + z * z * k;
    m[15] = 1.0f;
    return true;
}

// Each template is registered twice: Add false for the set_* names and Add true for the add_*
// names.
template <bool Add>
void F_translation(SValue&, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    Translation(m, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
    SetOrAdd(m, Add);
}
template <bool Add>
void F_scaling(SValue&, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    Scaling(m, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
    SetOrAdd(m, Add);
}
template <bool Add, int Axis>
void F_rotation(SValue&, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    Rotation(m, Axis, KLGF(args, 0));
    SetOrAdd(m, Add);
}
template <bool Add>
void F_rotation_axis(SValue&, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    if (AxisRotation(m, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3))) SetOrAdd(m, Add);
}
void F_set_identity(SValue&, CInstance*, CInstance*, int, SValue*) {
    float m[16];
    Matrix_Identity(m);
    GR_SetMatrix(MATRIX_WORLD, m);
}

void F_stack_clear(SValue&, CInstance*, CInstance*, int, SValue*) { s_transformTop = -1; }
void F_stack_empty(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(s_transformTop < 0 ? 1 : 0); }
// Copies the current world matrix onto the stack. It answers 0 and stores nothing when all 51
// slots are full, and 1 otherwise.
void F_stack_push(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0);
    if (s_transformTop >= kTransformSlots - 1) return;
    World(s_transformStack[++s_transformTop]);
    result.SetReal(1);
}
// Restores the top matrix as the world matrix and removes it from the stack; it answers 0 on an
// empty stack.
void F_stack_pop(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0);
    if (s_transformTop < 0) return;
    GR_SetMatrix(MATRIX_WORLD, s_transformStack[s_transformTop--]);
    result.SetReal(1);
}
// Restores the top matrix without removing it.
void F_stack_top(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0);
    if (s_transformTop < 0) return;
    GR_SetMatrix(MATRIX_WORLD, s_transformStack[s_transformTop]);
    result.SetReal(1);
}
// Drops the top entry without touching the world matrix.
void F_stack_discard(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0);
    if (s_transformTop < 0) return;
    --s_transformTop;
    result.SetReal(1);
}
void F_transform_vertex(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    float w[16];
    World(w);
    const float x = KLGF(args, 0), y = KLGF(args, 1), z = KLGF(args, 2);
    // Treats the point as a row vector with w 1 and ignores the fourth column, so no perspective
    // divide takes place. For example, after a translation of (10,0,0) the point (1,2,3) gives
    // [11,2,3].
    const double out[3] = {x * w[0] + y * w[4] + z * w[8] + w[12], x * w[1] + y * w[5] + z * w[9] + w[13], x * w[2] + y * w[6] + z * w[10] + w[14]};
    Graphics_MakeRealArray(result, out, 3);
}

// ---- modes, switches and projections --------------------------------------------------------

void F_d3d_start(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(D3D_Start(1)); }
// Both d3d_start and d3d_end answer D3D_Start's result, which is always 1.
void F_d3d_end(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(D3D_Start(0)); }
void F_set_perspective(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_D3D_SetPerspective(KLGB(args, 0)); }
void F_set_hidden(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_D3D_SetHidden(KLGB(args, 0)); }
void F_set_depth(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_SetDepth(KLGF(args, 0)); }
void F_set_shading(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_D3D_SetShading(KLGB(args, 0)); }
void F_set_fog(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The colour argument is read as a real and rounded to the nearest integer before being cut to
    // 32 bits. The start and end arguments are narrowed to 16 bits.
    const uint32_t colour = uint32_t(int64_t(llround(KLGR(args, 1))));
    GR_D3D_SetFog(KLGB(args, 0), colour, int16_t(KLGI32(args, 2)), int16_t(KLGI32(args, 3)));
}
void F_set_culling(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_D3D_SetCulling(KLGB(args, 0)); }
void F_set_zwriteenable(SValue&, CInstance*, CInstance*, int, SValue* args) { GR_D3D_SetZWriteEnable(KLGB(args, 0)); }
void F_set_lighting(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The flag is kept here as well as passed on, so that draw_get_lighting can read it back.
    g_D3DLightingEnabled = KLGB(args, 0);
    GR_D3D_SetLighting(g_D3DLightingEnabled);
}
void F_get_lighting(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(g_D3DLightingEnabled ? 1 : 0); }
// The script's integer goes straight through as the blend-enable render-state value.
void F_enable_alphablend(SValue&, CInstance*, CInstance*, int, SValue* args) { g_GPUState.SetRenderState(RS_BLENDENABLE, KLGI32(args, 0)); }

void LookAt(const SValue* args) {
    // Arguments 0-2 give the eye, 3-5 the target and 6-8 the up vector.
    const float from[3] = {KLGF(args, 0), KLGF(args, 1), KLGF(args, 2)}, to[3] = {KLGF(args, 3), KLGF(args, 4), KLGF(args, 5)},
                up[3] = {KLGF(args, 6), KLGF(args, 7), KLGF(args, 8)};
    float view[16];
    Matrix_BuildLookAt(view, from, to, up);
    GR_SetMatrix(MATRIX_VIEW, view);
}
void F_set_projection(SValue&, CInstance*, CInstance*, int, SValue* args) { LookAt(args); }
void F_set_projection_ext(SValue&, CInstance*, CInstance*, int, SValue* args) {
    LookAt(args);
    // The field of view and the aspect ratio are both multiplied by the render-target sign.
    // Argument 9 is an angle in degrees, 10 is the aspect ratio, and 11 and 12 are the near and
    // far planes.
    const float flip = float(TexturesM_RenderTargetSign());
    GR_ProjectionState.orthographic = false;
    GR_ProjectionState.znear = KLGF(args, 11);
    GR_ProjectionState.zfar = KLGF(args, 12);
    float projection[16];
    Matrix_BuildPerspectiveFov(projection, KLGF(args, 9) * 3.14159265f / 180.0f * flip, KLGF(args, 10) * flip, KLGF(args, 11), KLGF(args, 12));
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GR_ProjectionState.customOrtho = false;
}
// The 2-D camera forms: a view looking at the area's centre from eyeZ (-w for perspective).
void CameraView(const SValue* args, bool perspective) {
    // The arguments are the area's x, y, width, height and rotation angle in degrees.
    const float x = KLGF(args, 0), y = KLGF(args, 1), w = KLGF(args, 2), h = KLGF(args, 3), angle = KLGF(args, 4);
    // The angle is negated before conversion, so the up vector is (0,1,0) at 0 degrees and
    // (-1,0,0) at 90 degrees.
    const float cx = x + w / 2, cy = y + h / 2, a = -angle * 3.14159265f / 180.0f;
    // The perspective eye sits one area width in front of the plane, and the orthographic eye sits
    // at z -16000, inside the 1..32000 depth range set below.
    const float eye[3] = {cx, cy, perspective ? -w : -16000.0f}, target[3] = {cx, cy, 0}, up[3] = {sinf(a), cosf(a), 0};
    float view[16], projection[16];
    Matrix_BuildLookAt(view, eye, target, up);
    GR_SetMatrix(MATRIX_VIEW, view);
    const float flip = float(TexturesM_RenderTargetSign());
    GR_ProjectionState.orthographic = !perspective;
    GR_ProjectionState.znear = 1.0f;
    GR_ProjectionState.zfar = 32000.0f;
    if (perspective) Matrix_BuildPerspective(projection, 1.0f, (h / w) * flip, 1.0f, 32000.0f);
    else Matrix_BuildOrtho(projection, w, -(flip * h), 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GR_ProjectionState.customOrtho = !perspective;
}
void F_set_projection_ortho(SValue&, CInstance*, CInstance*, int, SValue* args) { CameraView(args, false); }
void F_set_projection_perspective(SValue&, CInstance*, CInstance*, int, SValue* args) { CameraView(args, true); }

// ---- light built-ins ------------------------------------------------------------------------

constexpr const char* kLightRange = "Light index out of range - must be between 0 and 7 (inclusive)";

// The integer is reinterpreted as a colour word, so a negative value wraps to a large unsigned
// one.
void F_light_define_ambient(SValue&, CInstance*, CInstance*, int, SValue* args) { D3D_Light_SetAmbient(uint32_t(KLGI32(args, 0))); }
void F_light_define_direction(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (!D3D_Light_DefineDirection(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), uint32_t(KLGI32(args, 4)))) NonFatal(kLightRange);
}
void F_light_define_point(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (!D3D_Light_DefinePoint(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), uint32_t(KLGI32(args, 5))))
        NonFatal(kLightRange);
}
void F_light_enable(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (!D3D_Light_Enable(KLGI32(args, 0), KLGB(args, 1))) NonFatal(kLightRange);
}
void F_light_get_ambient(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(double(g_D3DAmbient)); }
void F_light_get(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Unlike the other light built-ins, this one checks the argument count itself and reports a
    // wrong count.
    if (argc != 1) {
        NonFatal("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int index = KLGI32(args, 0);
    if (index < 0 || index > 7) {
        NonFatal("draw_light_get() - light index out of range");
        return;
    }
    const SD3DLight& l = g_D3DLights[index];
    // A point light reports (x, y, z, range). Any other kind reports the stored direction, which
    // for a directional light is the negated normal with w 1.
    const float* v = l.kind == 1 ? l.posRange : l.direction;
    uint32_t colour = 0;
    // The colour word is rebuilt from the stored floats, each channel scaled by 255 and truncated.
    // Because alpha is stored as 1, the top byte comes out as 255.
    for (int c = 0; c < 4; ++c) colour |= (uint32_t(int(l.colour[c] * 255.0f)) & 0xFF) << (8 * c);
    // The result array holds enabled, kind, the four vector values and the colour word, in that
    // order.
    const double out[7] = {l.enabled, double(l.kind), v[0], v[1], v[2], v[3], double(colour)};
    Graphics_MakeRealArray(result, out, 7);
}

// Registered only for the older format; see D3D_RegisterFunctions.
void RegisterLegacy() {
    Code_RegisterBuiltin("d3d_start", F_d3d_start, 0);
    Code_RegisterBuiltin("d3d_end", F_d3d_end, 0);
    Code_RegisterBuiltin("d3d_set_perspective", F_set_perspective, 1);
    Code_RegisterBuiltin("d3d_set_hidden", F_set_hidden, 1);
    Code_RegisterBuiltin("d3d_set_depth", F_set_depth, 1);
    Code_RegisterBuiltin("d3d_set_shading", F_set_shading, 1);
    Code_RegisterBuiltin("d3d_set_fog", F_set_fog, 4);
    Code_RegisterBuiltin("d3d_set_culling", F_set_culling, 1);
    Code_RegisterBuiltin("d3d_set_zwriteenable", F_set_zwriteenable, 1);
    D3D_RegisterPrimitiveFunctions();
    Code_RegisterBuiltin("d3d_set_projection", F_set_projection, 9);
    Code_RegisterBuiltin("d3d_set_projection_ext", F_set_projection_ext, 13);
    Code_RegisterBuiltin("d3d_set_projection_ortho", F_set_projection_ortho, 5);
    Code_RegisterBuiltin("d3d_set_projection_perspective", F_set_projection_perspective, 5);
    Code_RegisterBuiltin("d3d_transform_set_identity", F_set_identity, 0);
    Code_RegisterBuiltin("d3d_transform_set_translation", F_translation<false>, 3);
    Code_RegisterBuiltin("d3d_transform_set_scaling", F_scaling<false>, 3);
    Code_RegisterBuiltin("d3d_transform_set_rotation_x", F_rotation<false, 0>, 1);
    Code_RegisterBuiltin("d3d_transform_set_rotation_y", F_rotation<false, 1>, 1);
    Code_RegisterBuiltin("d3d_transform_set_rotation_z", F_rotation<false, 2>, 1);
    Code_RegisterBuiltin("d3d_transform_set_rotation_axis", F_rotation_axis<false>, 4);
    Code_RegisterBuiltin("d3d_transform_add_translation", F_translation<true>, 3);
    Code_RegisterBuiltin("d3d_transform_add_scaling", F_scaling<true>, 3);
    Code_RegisterBuiltin("d3d_transform_add_rotation_x", F_rotation<true, 0>, 1);
    Code_RegisterBuiltin("d3d_transform_add_rotation_y", F_rotation<true, 1>, 1);
    Code_RegisterBuiltin("d3d_transform_add_rotation_z", F_rotation<true, 2>, 1);
    Code_RegisterBuiltin("d3d_transform_add_rotation_axis", F_rotation_axis<true>, 4);
    Code_RegisterBuiltin("d3d_transform_stack_clear", F_stack_clear, 0);
    Code_RegisterBuiltin("d3d_transform_stack_empty", F_stack_empty, 0);
    Code_RegisterBuiltin("d3d_transform_stack_push", F_stack_push, 0);
    Code_RegisterBuiltin("d3d_transform_stack_pop", F_stack_pop, 0);
    Code_RegisterBuiltin("d3d_transform_stack_top", F_stack_top, 0);
    Code_RegisterBuiltin("d3d_transform_stack_discard", F_stack_discard, 0);
    Code_RegisterBuiltin("d3d_transform_vertex", F_transform_vertex, 3);
    D3D_RegisterModelFunctions();
    Code_RegisterBuiltin("d3d_light_define_ambient", F_light_define_ambient, 1);
    Code_RegisterBuiltin("d3d_light_define_direction", F_light_define_direction, 5);
    Code_RegisterBuiltin("d3d_light_define_point", F_light_define_point, 6);
    Code_RegisterBuiltin("d3d_light_enable", F_light_enable, 2);
    Code_RegisterBuiltin("d3d_set_lighting", F_set_lighting, 1);
    // Both names share one handler.
    Code_RegisterBuiltin("Kalto_EnableAlphaBlend", F_enable_alphablend, 1);
    Code_RegisterBuiltin("draw_enable_alphablend", F_enable_alphablend, 1);
}

}  // namespace

void D3D_RegisterFunctions() {
    // The d3d_* group is registered only for the older format. The matrix group and the flush
    // built-ins are registered for either format.
    if (!Run_NewFormat) RegisterLegacy();
    Matrix_RegisterFunctions();
    GPU_RegisterFlushFunctions();
    if (!Run_NewFormat) return;
    // In the newer format, registration also sets the draw colour to white with alpha 255.
    GR_DrawColour = 0xFFFFFFFFu;
    Matrix_RegisterStackFunctions();
    GPU_RegisterFunctions();
    Code_RegisterBuiltin("draw_light_define_ambient", F_light_define_ambient, 1);
    Code_RegisterBuiltin("draw_light_define_direction", F_light_define_direction, 5);
    Code_RegisterBuiltin("draw_light_define_point", F_light_define_point, 6);
    Code_RegisterBuiltin("draw_light_enable", F_light_enable, 2);
    Code_RegisterBuiltin("draw_set_lighting", F_set_lighting, 1);
    Code_RegisterBuiltin("draw_light_get_ambient", F_light_get_ambient, 0);
    Code_RegisterBuiltin("draw_light_get", F_light_get, 1);
    Code_RegisterBuiltin("draw_get_lighting", F_get_lighting, 0);
    // Runs after the newer-format groups are registered, so the matrix stack starts empty.
    Matrix_ResetStack();
}
