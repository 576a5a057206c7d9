// The camera and view built-ins through the built-in table, as compiled code
// calls them: creating and reading cameras, the matrix setters' refusals, the
// projection as applied, and the view settings of the running room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "Function/Function_Camera.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Matrix.h"
#include "InstanceWorld.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Wraps a double as a real SValue so the argument lists in the tests below stay short.
SValue R(double d) { return SValue::Real(d); }

// Builds an array value holding count reals that count up from first, so ArrayOf(16) holds 1 ...
// 16 at indices 0 ... 15; it writes from the highest index down to index 0.
SValue ArrayOf(int count, double first = 1) {
    SValue a;
    a.pArray = SRefArray::New(&a);
    a.kind = VALUE_ARRAY;
    for (int i = count - 1; i >= 0; --i) {
        const SValue v = SValue::Real(first + i);
        Code_SetArrayElement(&a, &v, i);
    }
    return a;
}

// Copies the first row of an array value into doubles; a value that is not an array, has no array
// or has no rows gives an empty vector, so a following size assertion fails instead of the read
// running off the end.
std::vector<double> Values(const SValue& v) {
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY || !v.pArray || v.pArray->rowCount < 1) return out;
    for (int i = 0; i < v.pArray->rows[0].length; ++i) out.push_back(v.pArray->rows[0].items[i].real);
    return out;
}

// Each test starts from an empty camera manager and a built-in table holding only the camera
// functions, with error dialogs off so that errors land in the captured error text.
class CameraBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_CameraManager.Reset();
        Function_Free();
        RegisterCameraFunctions();
    }
    // The current room is cleared first because the view test points it at a room that lives only
    // on that test's stack.
    void TearDown() override {
        Room_SetCurrent(nullptr);
        g_CameraManager.Reset();
        Function_Free();
        ResetErrorRoad();
    }
    // Clears the captured error before the call so that the text returned belongs to this call
    // alone; an empty string means the built-in reported nothing.
    static std::string ErrorOf(const char* name, std::vector<SValue> args) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed(name, std::move(args));
        return LastErrorText();
    }
};

}  // namespace

TEST_F(CameraBuiltins, CreateViewFillsTheDefaultsAndBuildsAtOnce) {
    // Four arguments give x, y, width and height; speeds, border and target fall back to the
    // defaults checked below.
    const double id = CallReal("camera_create_view", {R(0), R(0), R(160), R(240)});
    const CCamera* c = g_CameraManager.GetCamera(int32_t(id));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CallReal("camera_get_view_speed_x", {R(id)}), -1);
    EXPECT_EQ(CallReal("camera_get_view_speed_y", {R(id)}), -1);
    EXPECT_EQ(CallReal("camera_get_view_border_x", {R(id)}), 0);
    EXPECT_EQ(CallReal("camera_get_view_target", {R(id)}), -1);
    EXPECT_EQ(CallReal("camera_get_view_width", {R(id)}), 160);
    // The x translation of the inverse view is the rectangle's centre: 0 + 160 / 2 = 80.
    EXPECT_NEAR(c->m_invViewMat[12], 80, 1e-3);  // built, centred on the rectangle
    EXPECT_FALSE(c->GetAutoBuild());

    // Every argument is distinct, so each getter below can be matched to one argument position.
    const double full = CallReal("camera_create_view", {R(1), R(2), R(3), R(4), R(45), R(7), R(8), R(9), R(10), R(11), R(12)});
    const std::vector<const char*> readers = {"camera_get_view_x",       "camera_get_view_y",        "camera_get_view_width",
                                              "camera_get_view_height",  "camera_get_view_angle",    "camera_get_view_target",
                                              "camera_get_view_speed_x", "camera_get_view_speed_y",  "camera_get_view_border_x",
                                              "camera_get_view_border_y"};
    const std::vector<double> expected = {1, 2, 3, 4, 45, 7, 8, 9, 10, 11};  // arguments after the tenth ignored
    // The reader's name is streamed so that a failure names the getter that disagreed.
    for (size_t i = 0; i < readers.size(); ++i) EXPECT_EQ(CallReal(readers[i], {R(full)}), expected[i]) << readers[i];
}

TEST_F(CameraBuiltins, SettersStoreFieldsAndMatrixReadsRebuildFirst) {
    // The first camera of a freshly reset manager gets id 0.
    const double id = CallReal("camera_create");
    EXPECT_EQ(id, 0);
    CallBuiltinNamed("camera_set_view_size", {R(id), R(200), R(100)});
    CallBuiltinNamed("camera_set_view_pos", {R(id), R(50), R(60)});
    const CCamera* c = g_CameraManager.GetCamera(0);
    EXPECT_TRUE(c->GetAutoBuild());
    EXPECT_EQ(c->m_invViewMat[12], 0);  // not rebuilt yet
    // Field getters such as camera_get_view_x read the stored value and do not trigger a rebuild.
    EXPECT_EQ(CallReal("camera_get_view_x", {R(id)}), 50);
    // Reading a matrix rebuilds the pending camera and clears the flag: the centre is 50 + 200 / 2
    // = 150 and 60 + 100 / 2 = 110.
    const std::vector<double> view = Values(CallBuiltinNamed("camera_get_view_mat", {R(id)}));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_FALSE(c->GetAutoBuild());
    EXPECT_NEAR(c->m_invViewMat[12], 150, 1e-3);
    EXPECT_NEAR(c->m_invViewMat[13], 110, 1e-3);

    struct Case {
        const char* setter;
        const char* getter;
        bool autoBuild;
    };
    // Every setter stores 17; of these only the angle changes the view matrix, so only it sets
    // auto build again.
    for (const Case& k : {Case{"camera_set_view_target", "camera_get_view_target", false},
                          Case{"camera_set_update_script", "camera_get_update_script", false},
                          Case{"camera_set_begin_script", "camera_get_begin_script", false},
                          Case{"camera_set_end_script", "camera_get_end_script", false},
                          Case{"camera_set_view_angle", "camera_get_view_angle", true}}) {
        // The flag is cleared before each setter so that the check afterwards shows what that
        // setter alone did.
        g_CameraManager.GetCamera(0)->m_autoBuild = false;
        CallBuiltinNamed(k.setter, {R(id), R(17)});
        EXPECT_EQ(CallReal(k.getter, {R(id)}), 17) << k.setter;
        EXPECT_EQ(c->GetAutoBuild(), k.autoBuild) << k.setter;
    }
    // Ids without a camera: -1 and nothing said.
    EXPECT_EQ(CallReal("camera_get_view_x", {R(99)}), -1);
    // An empty string shows that setting a missing camera reports no error.
    EXPECT_EQ(ErrorOf("camera_set_view_pos", {R(99), R(1), R(2)}), "");
}

TEST_F(CameraBuiltins, WrongCountsAndBadMatricesAreRefusedAndChangeNothing) {
    const double id = CallReal("camera_create_view", {R(0), R(0), R(100), R(100)});
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    };
    // Each case is either a wrong argument count or a bad matrix argument: 15 or 17 entries, a
    // plain real, or an empty value.
    const std::vector<Case> cases = {
        {"camera_create", {R(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {R(0), R(0), R(1)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_destroy", {}, "camera_destroy() - wrong number of arguments"},
        {"camera_set_view_pos", {R(id), R(1)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_get_view_x", {}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_mat", {R(id)}, "camera_set_view_mat() - wrong number of arguments"},
        {"camera_set_view_mat", {R(id), ArrayOf(15)}, "camera_set_view_mat() - must be 16 entries in array"},
        {"camera_set_view_mat", {R(id), R(3)}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", {R(id), ArrayOf(17)}, "camera_set_proj_mat() - must be 16 entries in array"},
        {"camera_set_proj_mat", {R(id), SValue{}}, "camera_set_proj_mat() - array invalid (has it been created properly?)"},
    };
    // A copy taken before the refused calls, so each refusal can be compared entry by entry
    // against it.
    const CCamera before = *g_CameraManager.GetCamera(int32_t(id));
    for (const Case& k : cases) {
        // A substring search, so text around the message does not matter; the whole captured text
        // is streamed on failure.
        EXPECT_NE(ErrorOf(k.name, k.args).find(k.message), std::string::npos) << k.name << ": " << LastErrorText();
        const CCamera* c = g_CameraManager.GetCamera(int32_t(id));
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c->m_viewMat[i], before.m_viewMat[i]) << k.message;
            EXPECT_EQ(c->m_projMat[i], before.m_projMat[i]) << k.message;
        }
    }
    // The refused camera_create added nothing, so the count stays at the one camera made above.
    EXPECT_EQ(g_CameraManager.CameraCount(), 1);

    // Sixteen values: row by row into the matrix.
    CallBuiltinNamed("camera_set_view_mat", {R(id), ArrayOf(16)});
    // ArrayOf(16) holds index + 1, so entry 13 holds 14.
    EXPECT_EQ(g_CameraManager.GetCamera(int32_t(id))->m_viewMat[13], 14.0f);
}

TEST_F(CameraBuiltins, TheProjectionReadBackIsTheOneApplied) {
    const double id = CallReal("camera_create_view", {R(0), R(0), R(200), R(100)});
    const CCamera* c = g_CameraManager.GetCamera(int32_t(id));
    // The array read back is compared with the stored matrix: x entries match, while y scale and y
    // translation are negated.
    const std::vector<double> p = Values(CallBuiltinNamed("camera_get_proj_mat", {R(id)}));
    ASSERT_EQ(p.size(), 16u);
    // The display is the target: y comes back negated.
    EXPECT_FLOAT_EQ(float(p[5]), -c->m_projMat[5]);
    EXPECT_FLOAT_EQ(float(p[0]), c->m_projMat[0]);
    EXPECT_FLOAT_EQ(float(p[13]), -c->m_projMat[13]);
}

TEST_F(CameraBuiltins, DefaultActiveAndDestroy) {
    // With no default set, the getter answers -1.
    EXPECT_EQ(CallReal("camera_get_default"), -1);
    const double a = CallReal("camera_create"), b = CallReal("camera_create");
    CallBuiltinNamed("camera_set_default", {R(b)});
    EXPECT_EQ(CallReal("camera_get_default"), b);
    CallBuiltinNamed("camera_set_default", {R(77)});  // no such camera: unchanged
    EXPECT_EQ(CallReal("camera_get_default"), b);
    EXPECT_EQ(CallReal("camera_get_active"), -1);
    // The active camera is set on the manager directly, since no built-in in this table sets it.
    g_CameraManager.SetActiveCamera(int32_t(a));
    EXPECT_EQ(CallReal("camera_get_active"), a);
    // Destroying the active camera resets the active id to -1, and destroying the default camera
    // below resets the default the same way.
    CallBuiltinNamed("camera_destroy", {R(a)});
    EXPECT_EQ(CallReal("camera_get_active"), -1);
    EXPECT_EQ(g_CameraManager.GetCamera(int32_t(a)), nullptr);
    CallBuiltinNamed("camera_destroy", {R(b)});
    EXPECT_EQ(CallReal("camera_get_default"), -1);
}

TEST_F(CameraBuiltins, ViewSettingsReadAndWriteTheRunningRoom) {
    CInstanceWorld world;
    CRoom room;
    // The view built-ins read this local room; TearDown clears the pointer before the room is
    // destroyed.
    Room_SetCurrent(&room);
    // View 0 gets a recognisable xport so that reads with an out-of-range index can be seen to
    // land on it.
    room.m_pViews[0]->xport = 5;
    room.m_pViews[1]->visible = true;
    // Outside 0 .. 7 means view 0.
    EXPECT_EQ(CallReal("view_get_xport", {R(9)}), 5);
    EXPECT_EQ(CallReal("view_get_xport", {R(-1)}), 5);
    struct Case {
        const char* setter;
        const char* getter;
        double value, expected;
    };
    // Setters round to the nearest integer with halves to even: 2.5 gives 2, 3.5 gives 4, -0.5
    // gives 0, while 6.7 gives 7.
    const Case cases[] = {
        {"view_set_visible", "view_get_visible", 0.5, 0},  // halves round to even
        {"view_set_visible", "view_get_visible", 1.5, 1},
        {"view_set_xport", "view_get_xport", 2.5, 2},
        {"view_set_yport", "view_get_yport", 3.5, 4},
        {"view_set_wport", "view_get_wport", 320, 320},
        {"view_set_hport", "view_get_hport", -0.5, 0},
        {"view_set_surface_id", "view_get_surface_id", 6.7, 7},
        {"view_set_camera", "view_get_camera", 3, 3},
    };
    // All cases write view 1, so the xport of 5 on view 0 is left alone.
    for (const Case& k : cases) {
        CallBuiltinNamed(k.setter, {R(1), R(k.value)});
        EXPECT_EQ(CallReal(k.getter, {R(1)}), k.expected) << k.setter << " " << k.value;
    }
}
