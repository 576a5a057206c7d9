// A smoke puff: its speed and heading (which a creator may set after Create)
// become its velocity on the first Step; it slows by a tenth each step and goes
// at the end of its animation. Drawn on the effect surface.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawFx);

void vnx_Object_fxSmoke_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmoke_Create_0");
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
    SetVar(self, var::nocol, 1);
    SetVar(self, var::smokesp, RandomRange(self, 2, 4));
    SetBuiltin(self, builtin::image_speed, Var(self, var::smokesp) * RandomRange(self, 0.05, 0.13));
    SetVar(self, var::smokedir, RandomRange(self, 0, 359));
    SetVar(self, var::allSet, 0);
}

void vnx_Object_fxSmoke_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxSmoke_Step_0");
    if (!Truth(*I(self, var::allSet))) {
        const double sp = Var(self, var::smokesp), dir = Var(self, var::smokedir);
        SetVar(self, var::xsp, LengthdirX(self, sp, dir));
        SetVar(self, var::ysp, LengthdirY(self, sp, dir));
        SetBuiltin(self, builtin::image_speed, sp * RandomRange(self, 0.05, 0.13));
        SetVar(self, var::allSet, 1);
    }
    SetVar(self, var::xx, Var(self, var::xx) + Var(self, var::xsp));
    SetVar(self, var::yy, Var(self, var::yy) + Var(self, var::ysp));
    SetX(self, Round(self, Var(self, var::xx)));
    SetY(self, Round(self, Var(self, var::yy)));
    SetVar(self, var::xsp, Var(self, var::xsp) * 0.9);
    SetVar(self, var::ysp, Var(self, var::ysp) * 0.9);
    if (Truth(*I(self, var::nocol)) &&
        Greater(Real(Call(self, other, func::point_distance,
                          {BuiltinGet(self, builtin::xstart), BuiltinGet(self, builtin::ystart), R(X(self)), R(Y(self))})),
                16))
        SetVar(self, var::nocol, 0);
}

void vnx_Object_fxSmoke_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxSmoke_Draw_0");
    Run(vnx_Script_drawFx, self, other);
}

void vnx_Object_fxSmoke_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmoke_Other_7");
    Destroy(self);
}

void vnx_Object_fxSmoke_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmoke_Alarm_0");
    SetVar(self, var::nocol, 0);
}

void vnx_Object_fxSmoke_Collision_aad65ff3_590c_86d8_7c0d_8cc2d4881b78(CInstance*, CInstance*) {
    Trace trace(__func__);
}

// The velocity is fixed on the first Step, so a puff's speed worn down against
// a wall shows nothing; the puff passes walls.
void vnx_Object_fxSmoke_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance*) {
    Trace trace(__func__);
    if (!Truth(*I(self, var::nocol))) SetVar(self, var::smokesp, Var(self, var::smokesp) * 0.2);
}
