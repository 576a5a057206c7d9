// The opening wipe: starts over the view, keeps to the camera's x and slides
// down out of the view; gone after 120 frames.
#include "../scripts/LevelBuild.h"
#include "Variable/Variable_Main.h"

using namespace gc;
using namespace game;

namespace {
// The camera's x, through the read of another object's variable (its error
// when the room has no camera).
SValue CameraX() {
    SValue out;
    Variable_GetOnTargetOrError(object::parentCamera, Game_VariableList()[builtin::x]->id, ARRAY_INDEX_NONE, &out);
    return out;
}
}  // namespace

void vnx_Object_objEnterDither_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Create_0");
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, CameraX());
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    BuiltinSet(self, builtin::alarm, 0, R(120));
}

void vnx_Object_objEnterDither_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objEnterDither_Step_0");
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::y)) + 16));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, CameraX());
}

void vnx_Object_objEnterDither_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Alarm_0");
    Call(self, other, func::instance_destroy);
}

void vnx_Object_objEnterDither_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Draw_0");
    Run(vnx_Script_drawOnSurface, self, other, {*G(var::surfaceFx)});
}
