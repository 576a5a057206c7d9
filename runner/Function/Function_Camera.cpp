// Camera and view built-ins: each reads its arguments, finds the camera in the
// camera store and calls the camera's own operation.
#include "Function/Function_Camera.h"

#include <string>
#include <utility>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Variable/Variable_Global.h"

namespace {

// Reports through Code_Error_Show under the built-in's name; on false the caller returns with its
// result as it already set it.
bool CountIs(int argc, int expected, const char* name) {
    if (argc == expected) return true;
    Code_Error_Show((std::string(name) + "() - wrong number of arguments").c_str(), false);
    return false;
}

// The camera id is read as a 32-bit integer; every caller returns early, with no report of its
// own, when GetCamera answers null.
CCamera* CameraArg(const SValue* args, int index) { return g_CameraManager.GetCamera(KLGI32(args, index)); }

// The floats are widened to doubles for Graphics_MakeRealArray, and result becomes an array of 16
// reals in the order m holds them.
void SetMatrixResult(SValue& result, const float* m) {
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = m[i];
    Graphics_MakeRealArray(result, values, 16);
}

// Called before every matrix read or write in this file, so changes made by setters that turn on
// auto build reach the matrices first; in the set forms the new matrix is stored after the
// rebuild, not replaced by it.
void RebuildIfNeeded(CCamera* c) {
    if (c->GetAutoBuild()) c->UpdateViewFromPosition();
}

// The 16 values of the array argument's first row; false (with the runtime
// error named after the built-in) when there is no array storage or the row
// does not hold exactly 16 values.
bool MatrixArg(const SValue* args, int index, const char* name, float* out) {
    const SValue& v = args[index];
    // The kind is masked with VALUE_KIND_MASK, so an array value whose kind word carries extra
    // bits is still accepted here.
    SRefArray* array = (v.kind & VALUE_KIND_MASK) == VALUE_ARRAY ? v.pArray : nullptr;
    if (!array) {
        Code_Error_Report((std::string(name) + "() - array invalid (has it been created properly?)").c_str(), false);
        return false;
    }
    const SArrayRow* row = array->Row(0);
    if (!row || row->length != 16) {
        Code_Error_Report((std::string(name) + "() - must be 16 entries in array").c_str(), false);
        return false;
    }
    // Each entry goes through KLGF, so entries that are not reals are converted by it.
    for (int i = 0; i < 16; ++i) out[i] = KLGF(row->items, i);
    return true;
}

// ---- create, destroy, select -------------------------------------------------------------------

void F_CameraCreate(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    // -1 stands for a failed call; only after the count check passes does the answer become the
    // new camera's id.
    result.SetReal(-1);
    if (argc != 0) {
        Code_Error_Show("camera_create() - doesn't take any arguments", false);
        return;
    }
    result.SetReal(g_CameraManager.CreateCamera()->GetID());
}

void F_CameraCreateView(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc < 4) {
        Code_Error_Show("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    // The camera is created and its id answered before the optional arguments are read; when left
    // out, angle is 0, target -1, both speeds -1 and both borders 0.
    CCamera* c = g_CameraManager.CreateCamera();
    result.SetReal(c->GetID());
    const float x = KLGF(args, 0), y = KLGF(args, 1), w = KLGF(args, 2), h = KLGF(args, 3);
    c->SetViewRect(x, y, w, h, argc >= 5 ? KLGF(args, 4) : 0.0f);
    c->m_targetInstance = argc >= 6 ? KLGI32(args, 5) : -1;
    c->m_speedX = argc >= 7 ? KLGF(args, 6) : -1.0f;
    c->m_speedY = argc >= 8 ? KLGF(args, 7) : -1.0f;
    c->m_borderX = argc >= 9 ? KLGF(args, 8) : 0.0f;
    c->m_borderY = argc >= 10 ? KLGF(args, 9) : 0.0f;
    // The ortho view is centred on the middle of the view rectangle: x 100 and width 200 give a
    // centre x of 200.
    c->BuildOrthoView(x + w * 0.5f, y + h * 0.5f);
}

void F_CameraDestroy(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "camera_destroy")) return;
    // An unknown id does nothing; the answer stays -1 whether or not a camera was destroyed.
    if (CCamera* c = CameraArg(args, 0)) g_CameraManager.DestroyCamera(c->GetID());
}

void F_CameraApply(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "camera_apply")) return;
    // As with destroy, the answer stays -1 even when Apply runs.
    if (CCamera* c = CameraArg(args, 0)) c->Apply();
}

void F_CameraGetActive(SValue& result, CInstance*, CInstance*, int, SValue*) {
    const CCamera* c = g_CameraManager.GetActiveCamera();
    // -1 when no camera is active.
    result.SetReal(c ? c->GetID() : -1);
}

void F_CameraGetDefault(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // g_DefaultCameraID is answered only while a camera with that id exists; otherwise -1.
    result.SetReal(g_CameraManager.GetCamera(g_DefaultCameraID) ? g_DefaultCameraID : -1);
}

void F_CameraSetDefault(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument or an unknown camera the default stays as it was; result is never written.
    if (argc < 1) return;
    if (const CCamera* c = CameraArg(args, 0)) g_DefaultCameraID = c->GetID();
}

// ---- matrices ----------------------------------------------------------------------------------

template <bool View>
void F_CameraSetMat(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // One template serves both matrix setters: View picks the name used in messages and which
    // matrix is stored.
    const char* name = View ? "camera_set_view_mat" : "camera_set_proj_mat";
    result.SetReal(-1);
    if (!CountIs(argc, 2, name)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    float m[16];
    // The array is checked only after the camera lookup, so an unknown camera returns before any
    // array error can be reported.
    if (!MatrixArg(args, 1, name, m)) return;
    RebuildIfNeeded(c);
    if (View) c->SetViewMat(m);
    else c->SetProjMat(m);
}

void F_CameraGetViewMat(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "camera_get_view_mat")) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    RebuildIfNeeded(c);
    SetMatrixResult(result, c->GetViewMat());
}

void F_CameraGetProjMat(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 1, "camera_get_proj_mat")) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    RebuildIfNeeded(c);
    float m[16];
    // Copied so the flip below changes only the answer, not the camera; it negates entries 1, 5, 9
    // and 13.
    for (int i = 0; i < 16; ++i) m[i] = c->GetProjMat()[i];
    // What Apply hands over: y negated while the display is the target.
    if (TexturesM_RenderTargetSign() > 0)
        for (int row = 0; row < 4; ++row) m[row * 4 + 1] = -m[row * 4 + 1];
    SetMatrixResult(result, m);
}

// ---- fields ------------------------------------------------------------------------------------

struct SFloatPair {
    const char* name;
    // Member pointers to the two floats set from arguments 1 and 2.
    float CCamera::*first;
    float CCamera::*second;
    // Whether the setter turns on auto build, so RebuildIfNeeded rebuilds the view before the next
    // matrix access.
    bool autoBuild;
};
// Indexed by the template argument of F_CameraSetPair, so the order must match the numbers used at
// registration: 0 position, 1 size, 2 speed, 3 border.
constexpr SFloatPair kPairSetters[] = {
    {"camera_set_view_pos", &CCamera::m_viewX, &CCamera::m_viewY, true},
    {"camera_set_view_size", &CCamera::m_viewWidth, &CCamera::m_viewHeight, true},
    {"camera_set_view_speed", &CCamera::m_speedX, &CCamera::m_speedY, false},
    {"camera_set_view_border", &CCamera::m_borderX, &CCamera::m_borderY, false},
};

template <int N>
void F_CameraSetPair(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SFloatPair& s = kPairSetters[N];
    result.SetReal(-1);
    if (!CountIs(argc, 3, s.name)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    c->*s.first = KLGF(args, 1);
    c->*s.second = KLGF(args, 2);
    // Speed and border are only stored; position and size turn auto build on, and nothing in this
    // file turns it off.
    if (s.autoBuild) c->m_autoBuild = true;
}

void F_CameraSetAngle(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, "camera_set_view_angle")) return;
    if (CCamera* c = CameraArg(args, 0)) {
        c->m_viewAngle = KLGF(args, 1);
        // Changing the angle turns auto build on, as position and size do.
        c->m_autoBuild = true;
    }
}

struct SIntField {
    const char* name;
    int32_t CCamera::*field;
};
// Indexed by the template argument of F_CameraSetInt, so the order must match the numbers 0 to 3
// used at registration.
constexpr SIntField kIntSetters[] = {
    {"camera_set_view_target", &CCamera::m_targetInstance},
    {"camera_set_update_script", &CCamera::m_updateScript},
    {"camera_set_begin_script", &CCamera::m_beginScript},
    {"camera_set_end_script", &CCamera::m_endScript},
};

template <int N>
void F_CameraSetInt(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (!CountIs(argc, 2, kIntSetters[N].name)) return;
    // The value is read with KLGI32 and stored without any range check.
    if (CCamera* c = CameraArg(args, 0)) c->*kIntSetters[N].field = KLGI32(args, 1);
}

struct SGetter {
    const char* name;
    float CCamera::*real;       // one of the two is set
    int32_t CCamera::*integer;
    // isReal picks which member pointer is followed; the other one is null in every entry.
    bool isReal;
};
// RegisterGetters registers every entry in table order with a count of 1, so an added entry is
// registered with no other change.
constexpr SGetter kGetters[] = {
    {"camera_get_view_x", &CCamera::m_viewX, nullptr, true},
    {"camera_get_view_y", &CCamera::m_viewY, nullptr, true},
    {"camera_get_view_width", &CCamera::m_viewWidth, nullptr, true},
    {"camera_get_view_height", &CCamera::m_viewHeight, nullptr, true},
    {"camera_get_view_speed_x", &CCamera::m_speedX, nullptr, true},
    {"camera_get_view_speed_y", &CCamera::m_speedY, nullptr, true},
    {"camera_get_view_border_x", &CCamera::m_borderX, nullptr, true},
    {"camera_get_view_border_y", &CCamera::m_borderY, nullptr, true},
    {"camera_get_view_angle", &CCamera::m_viewAngle, nullptr, true},
    {"camera_get_view_target", nullptr, &CCamera::m_targetInstance, false},
    {"camera_get_update_script", nullptr, &CCamera::m_updateScript, false},
    {"camera_get_begin_script", nullptr, &CCamera::m_beginScript, false},
    {"camera_get_end_script", nullptr, &CCamera::m_endScript, false},
};

template <int N>
void F_CameraGet(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SGetter& g = kGetters[N];
    result.SetReal(-1);
    if (!CountIs(argc, 1, g.name)) return;
    const CCamera* c = CameraArg(args, 0);
    if (!c) return;
    // Both kinds of field are answered as reals; integer fields are widened to double.
    result.SetReal(g.isReal ? double(c->*g.real) : double(c->*g.integer));
}

// ---- views -------------------------------------------------------------------------------------

using ViewGet = bool (*)(CInstance*, int32_t, SValue*);
using ViewSet = bool (*)(CInstance*, int32_t, const SValue*);

// A view index outside 0 to 7 means view 0.
int32_t ViewIndex(const SValue* args) {
    // For example 3 stays 3, while 8 and -1 both become view 0.
    const int32_t i = KLGI32(args, 0);
    return (i >= 0 && i < 8) ? i : 0;
}

template <ViewGet Get>
void F_ViewGet(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    // With no argument result is left untouched.
    if (argc < 1) return;
    // The accessor writes its answer straight into result; the bool it returns is ignored.
    Get(self, ViewIndex(args), &result);
}

template <ViewSet Set>
void F_ViewSet(SValue&, CInstance* self, CInstance*, int argc, SValue* args) {
    if (argc < 2) return;
    // The new value always goes through KLGR, so the setter is always handed a real, whatever kind
    // of value was passed.
    const SValue value = SValue::Real(KLGR(args, 1));
    Set(self, ViewIndex(args), &value);
}

// The fold expression registers each kGetters entry under its name with F_CameraGet bound to the
// same index.
template <int... N>
void RegisterGetters(std::integer_sequence<int, N...>) {
    (Code_RegisterBuiltin(kGetters[N].name, &F_CameraGet<N>, 1), ...);
}

}  // namespace

// The number is the count registered with each name; each built-in checks argc again itself, and
// camera_create_view also reads up to six further optional arguments.
void RegisterCameraFunctions() {
    Code_RegisterBuiltin("camera_create", &F_CameraCreate, 0);
    Code_RegisterBuiltin("camera_create_view", &F_CameraCreateView, 4);
    Code_RegisterBuiltin("camera_destroy", &F_CameraDestroy, 1);
    Code_RegisterBuiltin("camera_apply", &F_CameraApply, 1);
    Code_RegisterBuiltin("camera_get_active", &F_CameraGetActive, 0);
    Code_RegisterBuiltin("camera_get_default", &F_CameraGetDefault, 0);
    Code_RegisterBuiltin("camera_set_default", &F_CameraSetDefault, 1);
    Code_RegisterBuiltin("camera_set_view_mat", &F_CameraSetMat<true>, 2);
    Code_RegisterBuiltin("camera_set_proj_mat", &F_CameraSetMat<false>, 2);
    Code_RegisterBuiltin("camera_get_view_mat", &F_CameraGetViewMat, 1);
    Code_RegisterBuiltin("camera_get_proj_mat", &F_CameraGetProjMat, 1);
    Code_RegisterBuiltin("camera_set_view_pos", &F_CameraSetPair<0>, 3);
    Code_RegisterBuiltin("camera_set_view_size", &F_CameraSetPair<1>, 3);
    Code_RegisterBuiltin("camera_set_view_speed", &F_CameraSetPair<2>, 3);
    Code_RegisterBuiltin("camera_set_view_border", &F_CameraSetPair<3>, 3);
    Code_RegisterBuiltin("camera_set_view_angle", &F_CameraSetAngle, 2);
    Code_RegisterBuiltin("camera_set_view_target", &F_CameraSetInt<0>, 2);
    Code_RegisterBuiltin("camera_set_update_script", &F_CameraSetInt<1>, 2);
    Code_RegisterBuiltin("camera_set_begin_script", &F_CameraSetInt<2>, 2);
    Code_RegisterBuiltin("camera_set_end_script", &F_CameraSetInt<3>, 2);
    // The getter count comes from the size of kGetters, so the table and its registrations always
    // match.
    RegisterGetters(std::make_integer_sequence<int, int(sizeof(kGetters) / sizeof(kGetters[0]))>());
    Code_RegisterBuiltin("view_get_visible", &F_ViewGet<&view_visible_get>, 1);
    Code_RegisterBuiltin("view_get_xport", &F_ViewGet<&view_xport_get>, 1);
    Code_RegisterBuiltin("view_get_yport", &F_ViewGet<&view_yport_get>, 1);
    Code_RegisterBuiltin("view_get_wport", &F_ViewGet<&view_wport_get>, 1);
    Code_RegisterBuiltin("view_get_hport", &F_ViewGet<&view_hport_get>, 1);
    Code_RegisterBuiltin("view_get_surface_id", &F_ViewGet<&view_surface_id_get>, 1);
    Code_RegisterBuiltin("view_get_camera", &F_ViewGet<&view_camera_get>, 1);
    Code_RegisterBuiltin("view_set_visible", &F_ViewSet<&view_visible_set>, 2);
    Code_RegisterBuiltin("view_set_xport", &F_ViewSet<&view_xport_set>, 2);
    Code_RegisterBuiltin("view_set_yport", &F_ViewSet<&view_yport_set>, 2);
    Code_RegisterBuiltin("view_set_wport", &F_ViewSet<&view_wport_set>, 2);
    Code_RegisterBuiltin("view_set_hport", &F_ViewSet<&view_hport_set>, 2);
    Code_RegisterBuiltin("view_set_surface_id", &F_ViewSet<&view_surface_id_set>, 2);
    Code_RegisterBuiltin("view_set_camera", &F_ViewSet<&view_camera_set>, 2);
}
