// The eraser above the view: a wide block that trails the camera from above
// and removes every level wall it overlaps, so the walls the camera has left
// behind do not pile up. It follows the camera's x exactly and its y in steps
// of 16 pixels, never upward.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objDitherAbove_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDitherAbove_Create_0");
    *I(self, var::material) = SValue::String("foliage");
}

void vnx_Object_objDitherAbove_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDitherAbove_Step_1");
    // With no camera there is nothing to trail: x and y stay as they are.
    if (CInstance* camera = level::FirstCamera(self)) {
        const double camx = XOf(camera), camy = YOf(camera);
        BSet(self, builtin::x, camx);
        const double gap = camy - YOf(self);
        if (AtLeast(gap, GT(var::lowSpec) ? 208 : 272)) BSet(self, builtin::y, YOf(self) + 16);
    }
    BSet(self, builtin::y, Round(YOf(self)));
    if (GT(var::ending)) DestroySelf(self, other);
}

void vnx_Object_objDitherAbove_Collision_abd55abf_c40c_48a0_a883_eba744c735b7(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other) Call(self, other, func::instance_destroy, {R(other->id)});
}

void vnx_Object_objDitherAbove_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDitherAbove_Draw_0");
    Call(self, other, func::draw_self);
}
