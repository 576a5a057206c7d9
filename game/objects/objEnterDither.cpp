// The opening wipe: starts over the view, keeps to the camera's x and slides
// down out of the view; gone after 120 frames.
#include "../scripts/LevelBuild.h"
#include "Variable/Variable_Main.h"

using namespace gc;
using namespace game;

namespace {
// The camera's x; the wipe keeps its own x in a room without a camera (the
// test rooms that place it have no player to make one), where the read of a
// missing instance would otherwise end the game.
SValue CameraX(CInstance* self) {
    const SValue camera = Call(self, nullptr, func::instance_find, {R(object::parentCamera), R(0)});
    CInstance* cam = Inst(camera);
    if (!cam || Real(camera) < 0) return BuiltinGet(self, builtin::x);
    return BuiltinGet(cam, builtin::x);
}
}  // namespace

void vnx_Object_objEnterDither_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Create_0");
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, CameraX(self));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    BuiltinSet(self, builtin::alarm, 0, R(120));
}

void vnx_Object_objEnterDither_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objEnterDither_Step_0");
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::y)) + 16));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, CameraX(self));
}

void vnx_Object_objEnterDither_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Alarm_0");
    Call(self, other, func::instance_destroy);
}

void vnx_Object_objEnterDither_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objEnterDither_Draw_0");
    Run(vnx_Script_drawOnSurface, self, other, {*G(var::surfaceFx)});
}
