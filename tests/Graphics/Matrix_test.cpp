// Matrix builders, the matrix store and the matrix, frustum and matrix stack
// built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "GraphicsFixture.h"

namespace {

// Flattens row 0 of an array value into floats. A non-array, a null array or an array with no rows
// gives an empty vector, which then fails the size check in ExpectNear.
std::vector<float> Values(const SValue& v) {
    std::vector<float> out;
    if (v.Kind() != VALUE_ARRAY || !v.pArray || v.pArray->rowCount < 1) return out;
    for (int i = 0; i < v.pArray->rows[0].length; ++i) out.push_back(float(v.pArray->rows[0].items[i].real));
    return out;
}

// Builds an array value whose row 0 holds the numbers in order, in the form the matrix built-ins
// take.
SValue ArrayOf(const std::vector<float>& values) {
    SValue a;
    a.pArray = SRefArray::New(&a);
    a.kind = VALUE_ARRAY;
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        const SValue v = SValue::Real(values[size_t(i)]);
        Code_SetArrayElement(&a, &v, i);
    }
    return a;
}

// Matrices are 16 floats with the translation in elements 12, 13 and 14, which is where the checks
// below look for it.
std::vector<float> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
std::vector<float> Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // Each element is compared within 1e-5 and named m0 to m15 in failure messages.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " m" << i;
}

class MatrixBuiltins : public testing::Test {
protected:
    // Error dialogs are turned off so that refused calls only record their text for LastErrorText.
    // The built-ins are registered afresh for each test and freed in TearDown.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        D3D_RegisterFunctions();
    }
    void TearDown() override {
        Function_Free();
        ResetErrorRoad();
    }
    // Calls a registered built-in by name and flattens its array result; a result that is not an
    // array gives an empty vector.
    static std::vector<float> Call(const char* name, std::initializer_list<SValue> args) { return Values(CallBuiltinNamed(name, args)); }
    static SValue R(double d) { return SValue::Real(d); }
};

}  // namespace

TEST(MatrixBuild, DegenerateProjectionsAreTheIdentityAndInversesKeepSingularMatrices) {
    float m[16];
    struct Case {
        const char* what;
        void (*build)(float*);
    };
    // A zero width, equal near and far planes, and a zero field of view must each produce the
    // identity.
    const Case cases[] = {
        {"ortho w 0", [](float* o) { Matrix_BuildOrtho(o, 0, 100, 1, 10); }},
        {"ortho zn = zf", [](float* o) { Matrix_BuildOrtho(o, 10, 100, 5, 5); }},
        {"perspective zn = zf", [](float* o) { Matrix_BuildPerspective(o, 100, 100, 5, 5); }},
        {"fov zn = zf", [](float* o) { Matrix_BuildPerspectiveFov(o, 1, 1, 3, 3); }},
        {"fov 0", [](float* o) { Matrix_BuildPerspectiveFov(o, 0, 1, 1, 3); }},
    };
    for (const Case& c : cases) {
        c.build(m);
        ExpectNear(std::vector<float>(m, m + 16), Identity(), c.what);
    }
    // This matrix is singular: its second group of four is twice its first, so the determinant is
    // 0.
    float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(Matrix_Inverse(singular), 0);
    // A failed inverse leaves the matrix untouched.
    EXPECT_EQ(singular[1], 2.0f);
    std::vector<float> t = Translation(3, 4, 5);
    EXPECT_EQ(Matrix_Inverse(t.data()), 1);
    // Inverting a translation by (3, 4, 5) gives the translation by (-3, -4, -5).
    ExpectNear(t, Translation(-3, -4, -5), "inverse translation");
    // A look-at from a point onto itself stays free of NaN.
    const float eye[3] = {1, 1, 1}, up[3] = {0, 0, 0};
    // The eye equals the target and up is zero, so both directions the builder works from have
    // zero length.
    Matrix_BuildLookAt(m, eye, eye, up);
    for (float f : m) EXPECT_FALSE(std::isnan(f));
}

TEST(MatrixStore, NothingIsStoredBeforeTheDeviceAndProductsFollowTheirParts) {
    // Before the device (an earlier test in the process may have brought it
    // up, and left the store and counter as they were then).
    GR_GLDeviceUp = false;
    // Recorded beforehand so the check can show that the set below changes neither the store nor
    // the counter.
    const float stored = GR_MatrixStore[MATRIX_WORLD][12];
    const uint32_t changes = GR_MatrixChangeCounter;
    const std::vector<float> t = Translation(7, 0, 0);
    GR_SetMatrix(MATRIX_WORLD, t.data());
    EXPECT_EQ(GR_MatrixStore[MATRIX_WORLD][12], stored);
    // Rules out the store already holding 7, which would let the unchanged check pass by
    // coincidence.
    EXPECT_NE(stored, 7.0f);
    EXPECT_EQ(GR_MatrixChangeCounter, changes);
    // Brings up the logged device; from here on, each set is stored.
    GraphicsLog_Start();
    const uint32_t counter = GR_MatrixChangeCounter;
    GR_SetMatrix(MATRIX_WORLD, t.data());
    GR_SetMatrix(MATRIX_VIEW, Identity().data());
    // A world translation of x = 7 times an identity view leaves 7 in element 12 of the world-view
    // product.
    EXPECT_EQ(GR_MatrixStore[MATRIX_WORLD_VIEW][12], 7.0f);
    float worldView[16];
    GR_GetMatrix(MATRIX_WORLD_VIEW, worldView);
    const std::vector<float> scale = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    GR_SetMatrix(MATRIX_PROJECTION, scale.data());
    // The projection scales by 2, so the world-view-projection product carries 2 x 7 = 14, while
    // world-view keeps the value read above.
    EXPECT_EQ(GR_MatrixStore[MATRIX_WORLD_VIEW][12], worldView[12]);  // only the last product moves
    EXPECT_EQ(GR_MatrixStore[MATRIX_WORLD_VIEW_PROJECTION][12], 14.0f);
    // Three sets give three counter steps.
    EXPECT_EQ(GR_MatrixChangeCounter, counter + 3);
}

TEST_F(MatrixBuiltins, BuildersAndProducts) {
    // The arguments are position, rotation about x, y and z in degrees, then a scale for each
    // axis. 90 degrees about z puts 0 on the upper diagonal, with -1 and 1 off it.
    ExpectNear(Call("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(90), R(1), R(1), R(1)}),
               {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "z rotation");
    ExpectNear(Call("matrix_build", {R(5), R(6), R(7), R(0), R(0), R(0), R(2), R(3), R(4)}),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}, "scale and translation");
    ExpectNear(Call("matrix_build_projection_ortho", {R(0), R(100), R(1), R(10)}), Identity(), "ortho of width 0");
    ExpectNear(Call("matrix_build_projection_perspective", {R(100), R(100), R(5), R(5)}), Identity(), "perspective zn = zf");
    // Two translations compose by adding their offsets: 1 + 10 = 11.
    ExpectNear(Call("matrix_multiply", {ArrayOf(Translation(1, 2, 3)), ArrayOf(Translation(10, 0, 0))}), Translation(11, 2, 3), "product");
    // The point (1, 1, 1) moved by (1, 2, 3) gives (2, 3, 4); only three values come back.
    ExpectNear(Call("matrix_transform_vertex", {ArrayOf(Translation(1, 2, 3)), R(1), R(1), R(1)}), {2, 3, 4}, "transformed point");
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(MatrixBuiltins, RefusedArgumentsChangeNothingAndSaySo) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    };
    std::vector<float> fifteen(15, 1.0f);
    // Each case pairs a refused call with text its error must contain. The cases cover a matrix
    // type of 3, fifteen elements where sixteen are needed, wrong argument counts or types, and
    // zero sizes in the projection builders.
    const std::vector<Case> cases = {
        {"matrix_get", {R(3)}, "Illegal matrix type"},
        {"matrix_set", {R(2), ArrayOf(fifteen)}, "Illegal matrix"},
        {"matrix_build", {R(1), R(2)}, "Illegal argument count or type"},
        {"matrix_build_projection_perspective", {R(0), R(100), R(1), R(10)}, "can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov", {R(60), R(0), R(1), R(10)}, "can't have fov or aspect of zero"},
        {"matrix_multiply", {ArrayOf(Identity()), ArrayOf(fifteen)}, "Illegal matrix expected array with 16 elements"},
        {"matrix_multiply", {ArrayOf(Identity()), R(1)}, "Illegal argument type expected array"},
        {"matrix_multiply", {R(1), R(2), R(3)}, "Illegal argument count expected 2 got 3"},
        {"matrix_transform_vertex", {R(1), R(1), R(1), R(1)}, "Illegal argument type"},
        {"matrix_transform_vertex", {ArrayOf(fifteen), R(1), R(1), R(1)}, "Illegal argument type"},
    };
    for (const Case& c : cases) {
        // Errors are reset for each case so that each message is checked against this call alone.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        int index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        std::vector<SValue> values = c.args;
        std::vector<SValue*> pointers;
        // The pointers are taken after values is complete, so no later growth can move the
        // elements they point to.
        for (SValue& v : values) pointers.push_back(&v);
        SValue result;
        VM_CallBuiltin(nullptr, nullptr, result, int(values.size()), index, pointers.data());
        // A refused call leaves its result undefined.
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.name;
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
    }
}

TEST_F(MatrixBuiltins, TheStackHoldsFiftyAboveItsBottom) {
    ExpectNear(Call("matrix_stack_top", {}), Identity(), "fresh");
    CallBuiltinNamed("matrix_stack_push", {ArrayOf(Translation(1, 0, 0))});
    CallBuiltinNamed("matrix_stack_push", {ArrayOf({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})});
    // R x T: the newest matrix acts first, then everything below it.
    ExpectNear(Call("matrix_stack_top", {}), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}, "scale then translate");
    CallBuiltinNamed("matrix_stack_clear", {});
    // Fifty pushes of a unit translation fill the stack without error; the next push is refused.
    for (int i = 0; i < 50; ++i) CallBuiltinNamed("matrix_stack_push", {ArrayOf(Translation(1, 0, 0))});
    EXPECT_EQ(LastErrorText(), "");
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    CallBuiltinNamed("matrix_stack_push", {ArrayOf(Translation(1, 0, 0))});
    EXPECT_NE(LastErrorText().find("matrix_stack_push() - stack is full"), std::string::npos);
    // The top still holds fifty composed translations, x = 50, so the refused push changed
    // nothing.
    EXPECT_NEAR(Call("matrix_stack_top", {})[12], 50.0f, 1e-4f);
    CallBuiltinNamed("matrix_stack_clear", {});
    EXPECT_EQ(CallBuiltinNamed("matrix_stack_is_empty", {}).real, 1.0);
    CallBuiltinNamed("matrix_stack_set", {ArrayOf(Translation(3, 3, 3))});
    CallBuiltinNamed("matrix_stack_pop", {});  // at the bottom: reset
    ExpectNear(Call("matrix_stack_top", {}), Identity(), "popped bottom");
}

TEST_F(MatrixBuiltins, SpheresAreTestedAgainstTheLastFrustum) {
    GraphicsLog_Start();
    // A projection of zeros gives planes of zeros (as before any frustum is
    // built, whatever an earlier test built): every sphere is inside them.
    const std::vector<float> zeros(16, 0.0f);
    GR_SetMatrix(MATRIX_VIEW, Identity().data());
    GR_SetMatrix(MATRIX_PROJECTION, zeros.data());
    CallBuiltinNamed("frustum_build", {});
    // With zero planes, even a sphere of radius 0 a million units away counts as inside and
    // returns 1.
    for (double r : {0.0, 1.0, 100.0}) EXPECT_EQ(CallBuiltinNamed("frustum_test_sphere", {R(1e6), R(0), R(0), R(r)}).real, 1.0) << r;
    // An orthographic box of 2 x 2 around the origin, z from 0 to 1.
    GR_SetMatrix(MATRIX_VIEW, Identity().data());
    GR_SetMatrix(MATRIX_PROJECTION, Identity().data());
    CallBuiltinNamed("frustum_build", {});
    // The box spans x from -1 to 1. A sphere at -1.5 with radius 1 reaches -0.5 and is inside;
    // with radius 0.25 it reaches only -1.25 and is outside.
    EXPECT_EQ(CallBuiltinNamed("frustum_test_sphere", {R(-1.5), R(0), R(0.5), R(1)}).real, 1.0);
    EXPECT_EQ(CallBuiltinNamed("frustum_test_sphere", {R(-1.5), R(0), R(0.5), R(0.25)}).real, 0.0);
    // A point at the centre with radius 0 is inside.
    EXPECT_EQ(CallBuiltinNamed("frustum_test_sphere", {R(0), R(0), R(0.5), R(0)}).real, 1.0);
}
