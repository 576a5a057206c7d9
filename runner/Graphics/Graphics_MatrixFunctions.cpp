// The matrix_*, frustum_* and matrix_stack_* built-ins.
#include <cmath>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Matrix.h"
#include "Run/Run_Lists.h"

namespace {

// Multiplies degrees into radians; matrix_build negates each angle after this conversion, and the
// fov builder converts its field of view with it.
constexpr float kDegToRad = 0.017453292f;
// Slot 0 is the base and s_top may reach 50, so at most 50 pushes fit above the base.
constexpr int kStackSlots = 51;

// s_stack[s_top] is the current matrix; slots above s_top keep stale data until a push overwrites
// them. Static storage starts slot 0 at zeros, and it holds the identity only once ResetStack has
// run.
float s_stack[kStackSlots][16];
int s_top = 0;
// One plane (a, b, c, d) per row, written by frustum_build. Before the first build every plane is
// zeros, so frustum_test_sphere returns 0 only for a negative radius.
float s_planes[6][4] = {};

void Fatal(const char* text) { Code_Error_Report(text, true); }
void NonFatal(const char* text) { Code_Error_Report(text, false); }

// Replaces result with a new one-row array holding the n values as reals, at indices 0 to n-1 in
// the same order; result is made undefined before the array is attached.
void MakeRealArray(SValue& result, const float* values, int n) {
    result.SetUndefined();
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    for (int i = n - 1; i >= 0; --i) {
        const SValue v = SValue::Real(values[i]);
        Code_SetArrayElement(&result, &v, i);
    }
}

bool IsArray(const SValue& v) { return v.Kind() == VALUE_ARRAY && v.pArray; }

// The first row's values when the value is an array whose first row holds
// exactly 16 values; false otherwise.
bool ReadMatrix(const SValue& v, float* out) {
    // A nested 4 x 4 array, or a first row of 15 or 17 values, is refused; rows after the first
    // are never read.
    if (!IsArray(v) || v.pArray->rowCount < 1 || v.pArray->rows[0].length != 16) return false;
    for (int i = 0; i < 16; ++i) out[i] = float(v.pArray->rows[0].items[i].ToReal());
    return true;
}

void ResetStack() {
    s_top = 0;
    Matrix_Identity(s_stack[0]);
}

// Only the view (0), projection (1) and world (2) entries are reachable here; the stored
// world-view and world-view-projection products (3, 4) are refused like any other index.
void F_matrix_get(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int which = KLGI32(args, 0);
    if (which < 0 || which > 2) {
        Fatal("Illegal matrix type");
        return;
    }
    float m[16];
    GR_GetMatrix(which, m);
    MakeRealArray(result, m, 16);
}

// The same three indices as matrix_get; the matrix is the first row of the second argument,
// exactly 16 values.
void F_matrix_set(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int which = KLGI32(args, 0);
    if (which < 0 || which > 2) {
        Fatal("Illegal matrix type");
        return;
    }
    float m[16];
    if (!ReadMatrix(args[1], m)) {
        Fatal("Illegal matrix");
        return;
    }
    GR_SetMatrix(which, m);
}

void F_matrix_build_identity(SValue& result, CInstance*, CInstance*, int, SValue*) {
    float m[16];
    Matrix_Identity(m);
    MakeRealArray(result, m, 16);
}

void F_matrix_build(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc != 9) {
        Fatal("Illegal argument count or type");
        return;
    }
    const float x = KLGF(args, 0), y = KLGF(args, 1), z = KLGF(args, 2);
    // Angles arrive in degrees and are negated as well as converted. With all three at 0, sx = sy
    // = sz = 0 and cx = cy = cz = 1, so the rotation part below is the identity and only scale and
    // translation remain.
    const float a = -KLGF(args, 3) * kDegToRad, b = -KLGF(args, 4) * kDegToRad, c = -KLGF(args, 5) * kDegToRad;
    const float xs = KLGF(args, 6), ys = KLGF(args, 7), zs = KLGF(args, 8);
    const float sx = sinf(a), cx = cosf(a), sy = sinf(b), cy = cosf(b), sz = sinf(c), cz = cosf(c);
    // Each column j is multiplied by its scale, so the matrix is rotation times scale: with p' = p
    // x M a point is rotated, then scaled along the output axes, then moved by the bottom row.
    const float m[16] = {
        (cz * cy - sz * sx * sy) * xs, (cz * sx * sy + sz * cy) * ys, -cx * sy * zs, 0,
        -sz * cx * xs,                 cz * cx * ys,                  sx * zs,       0,
        (sz * sx * cy + cz * sy) * xs, (sz * sy - cz * sx * cy) * ys, cx * cy * zs,  0,
        x,                             y,                             z,             1,
    };
    MakeRealArray(result, m, 16);
}

void F_matrix_build_lookat(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = KLGF(args, i);
    float m[16];
    Matrix_BuildLookAt(m, v, v + 3, v + 6);
    MakeRealArray(result, m, 16);
}

void F_matrix_build_projection_ortho(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    Matrix_BuildOrtho(m, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3));
    MakeRealArray(result, m, 16);
}

void F_matrix_build_projection_perspective(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float w = KLGF(args, 0), h = KLGF(args, 1);
    if (w == 0 || h == 0) {
        Fatal("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    float m[16];
    // Only width and height are checked; the near and far planes are passed on as given.
    Matrix_BuildPerspective(m, w, h, KLGF(args, 2), KLGF(args, 3));
    MakeRealArray(result, m, 16);
}

void F_matrix_build_projection_perspective_fov(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float fov = KLGF(args, 0), aspect = KLGF(args, 1);
    if (fov == 0 || aspect == 0) {
        Fatal("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    float m[16];
    // The zero test is made on the degree value; the builder receives radians.
    Matrix_BuildPerspectiveFov(m, fov * kDegToRad, aspect, KLGF(args, 2), KLGF(args, 3));
    MakeRealArray(result, m, 16);
}

void F_matrix_multiply(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc != 2) {
        VM_Error("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(args[0]) || !IsArray(args[1])) {
        VM_Error("Illegal argument type expected array");
        return;
    }
    float a[16], b[16], m[16];
    if (!ReadMatrix(args[0], a) || !ReadMatrix(args[1], b)) {
        VM_Error("Illegal matrix expected array with 16 elements");
        return;
    }
    // With row vectors, p x (a x b) applies a first and then b.
    Matrix_Multiply(m, a, b);
    MakeRealArray(result, m, 16);
}

void F_matrix_transform_vertex(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    float m[16];
    // A short array would be read past its end: it is refused like any non-matrix.
    if (!ReadMatrix(args[0], m)) {
        Fatal("Illegal argument type");
        return;
    }
    const float x = KLGF(args, 1), y = KLGF(args, 2), z = KLGF(args, 3);
    // The point is taken with w = 1 and no divide by w follows; the fourth column of the matrix is
    // never read.
    const float out[3] = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13], x * m[2] + y * m[6] + z * m[10] + m[14]};
    MakeRealArray(result, out, 3);
}

void F_frustum_build(SValue& result, CInstance*, CInstance*, int, SValue*) {
    float c[16];
    // Uses the stored view and projection only, not the world matrix, so the planes test points
    // given in world space. Clip coordinate j of a point p is p dotted with column j of c, which
    // the lambda gathers.
    Matrix_Multiply(c, GR_MatrixStore[MATRIX_VIEW], GR_MatrixStore[MATRIX_PROJECTION]);
    auto column = [&](int j, float* out) {
        for (int k = 0; k < 4; ++k) out[k] = c[4 * k + j];
    };
    float c0[4], c1[4], c2[4], c3[4];
    column(0, c0);
    column(1, c1);
    column(2, c2);
    column(3, c3);
    // Each plane is a clip-space bound written as a sum that must stay non-negative: w + x, w - x,
    // w - y, w + y, z and w - z, in that row order. Plane 4 is z alone, so near is bounded at clip
    // z = 0 rather than -w.
    for (int k = 0; k < 4; ++k) {
        s_planes[0][k] = c0[k] + c3[k];
        s_planes[1][k] = c3[k] - c0[k];
        s_planes[2][k] = c3[k] - c1[k];
        s_planes[3][k] = c1[k] + c3[k];
        s_planes[4][k] = c2[k];
        s_planes[5][k] = c3[k] - c2[k];
    }
    // Normalising (a, b, c) turns the plane value into a distance, which frustum_test_sphere
    // compares with the radius.
    for (float* p : s_planes) {
        const float len = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len == 0.0f) continue;  // a degenerate plane keeps its zeros rather than NaN
        for (int k = 0; k < 4; ++k) p[k] /= len;
    }
    // Always returns 0; the planes are the output.
    result.SetReal(0);
}

void F_frustum_test_sphere(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), z = KLGF(args, 2), r = KLGF(args, 3);
    // A sphere is culled only when it lies wholly behind some plane. Example with plane (1, 0, 0,
    // 0): centre x = -3 and r = 2 gives -1, culled; r = 4 gives 1, kept, since overlapping counts
    // as inside.
    for (const float* p : s_planes)
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + r < 0) {
            result.SetReal(0);
            return;
        }
    result.SetReal(1);
}

void F_matrix_stack_push(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // Full once s_top reaches 50; the stack is left as it was.
    if (s_top >= kStackSlots - 1) {
        Fatal("matrix_stack_push() - stack is full");
        return;
    }
    if (argc < 1) {
        // With no argument the current top is copied upward, so the new level starts equal to the
        // one below.
        memcpy(s_stack[s_top + 1], s_stack[s_top], sizeof s_stack[0]);
        ++s_top;
        return;
    }
    // A non-array is reported without the fatal flag and pushes nothing.
    if (!IsArray(args[0])) {
        NonFatal("matrix_stack_push() - argument must be matrix");
        return;
    }
    float m[16];
    if (!ReadMatrix(args[0], m)) {
        Fatal("matrix_stack_multiply() - matrix not valid");
        return;
    }
    // The new top is m x old top, so with row vectors the pushed matrix acts on a point before the
    // transforms already on the stack.
    Matrix_Multiply(s_stack[s_top + 1], m, s_stack[s_top]);
    ++s_top;
}

void F_matrix_stack_pop(SValue&, CInstance*, CInstance*, int, SValue*) {
    // Popping the base does not fail: it resets the base to the identity.
    if (s_top <= 0) ResetStack();
    else --s_top;
}

// Replaces only the current top; the levels below keep their matrices. Exactly one argument is
// accepted.
void F_matrix_stack_set(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc != 1 || !IsArray(args[0])) {
        NonFatal("matrix_stack_set() - expects matrix");
        return;
    }
    float m[16];
    if (!ReadMatrix(args[0], m)) {
        Fatal("matrix_stack_set() - Illegal matrix");
        return;
    }
    memcpy(s_stack[s_top], m, sizeof m);
}

void F_matrix_stack_clear(SValue&, CInstance*, CInstance*, int, SValue*) { ResetStack(); }
void F_matrix_stack_top(SValue& result, CInstance*, CInstance*, int, SValue*) { MakeRealArray(result, s_stack[s_top], 16); }
// Empty means only the base slot is in use, although that slot still holds a matrix.
void F_matrix_stack_is_empty(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(s_top == 0 ? 1 : 0); }

}  // namespace

void Matrix_ResetStack() { ResetStack(); }

void Matrix_RegisterFunctions() {
    Code_RegisterBuiltin("matrix_get", F_matrix_get, 1);
    Code_RegisterBuiltin("matrix_set", F_matrix_set, 2);
    Code_RegisterBuiltin("matrix_build_identity", F_matrix_build_identity, 0);
    Code_RegisterBuiltin("matrix_build", F_matrix_build, 9);
    Code_RegisterBuiltin("matrix_build_lookat", F_matrix_build_lookat, 9);
    Code_RegisterBuiltin("matrix_build_projection_ortho", F_matrix_build_projection_ortho, 4);
    Code_RegisterBuiltin("matrix_build_projection_perspective", F_matrix_build_projection_perspective, 4);
    Code_RegisterBuiltin("matrix_build_projection_perspective_fov", F_matrix_build_projection_perspective_fov, 4);
    Code_RegisterBuiltin("matrix_multiply", F_matrix_multiply, 2);
    Code_RegisterBuiltin("matrix_transform_vertex", F_matrix_transform_vertex, 4);
    Code_RegisterBuiltin("frustum_build", F_frustum_build, 0);
    Code_RegisterBuiltin("frustum_test_sphere", F_frustum_test_sphere, 4);
}

void Matrix_RegisterStackFunctions() {
    Code_RegisterBuiltin("matrix_stack_push", F_matrix_stack_push, 0);
    Code_RegisterBuiltin("matrix_stack_pop", F_matrix_stack_pop, 0);
    Code_RegisterBuiltin("matrix_stack_set", F_matrix_stack_set, 1);
    Code_RegisterBuiltin("matrix_stack_clear", F_matrix_stack_clear, 0);
    Code_RegisterBuiltin("matrix_stack_top", F_matrix_stack_top, 0);
    Code_RegisterBuiltin("matrix_stack_is_empty", F_matrix_stack_is_empty, 0);
}
