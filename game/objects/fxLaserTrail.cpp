// One piece of the laser's trail: it stays where the beam laid it, plays the
// rest of its animation from the frame the laser gave it and goes; past frame
// 6 it drifts by its velocity (none unless someone gives it one).
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxLaserTrail_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxLaserTrail_Create_0");
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    BSet(self, builtin::image_speed, 0.8);
    BSet(self, builtin::image_xscale, 1);
}

void vnx_Object_fxLaserTrail_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxLaserTrail_Step_0");
    if (Greater(B(self, builtin::image_index), 6)) {
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    }
    BSet(self, builtin::x, V(self, var::xx));
    BSet(self, builtin::y, V(self, var::yy));
}

void vnx_Object_fxLaserTrail_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxLaserTrail_Other_7");
    DestroySelf(self, other);
}
