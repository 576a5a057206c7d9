// A puff of poison smoke that shoots up, slows by a tenth each step, brakes
// harder against walls and is gone after its six frames.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxPoisonSmokeTrail_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonSmokeTrail_Create_0");
    BSet(self, builtin::image_speed, RandomRange(self, 0.15, 0.2));
    BSet(self, builtin::image_xscale, Real(Pick(self, {R(-1), R(1)})));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, RandomRange(self, -5, -2));
    Set(self, var::decspeed, 0.9);
}

void vnx_Object_fxPoisonSmokeTrail_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonSmokeTrail_Step_0");
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
    Set(self, var::xsp, V(self, var::xsp) * V(self, var::decspeed));
    Set(self, var::ysp, V(self, var::ysp) * V(self, var::decspeed));
    if (FoundId(PointHit(self, XOf(self) + V(self, var::xsp), YOf(self) + V(self, var::ysp), object::parentWall))) {
        Set(self, var::xsp, V(self, var::xsp) * 0.5);
        Set(self, var::ysp, V(self, var::ysp) * 0.5);
    }
}

void vnx_Object_fxPoisonSmokeTrail_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxPoisonSmokeTrail_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
