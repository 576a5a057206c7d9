// A popped balloon's fragment: off in a random direction at 3 to 6 pixels a
// step, losing 15% of its speed each step and facing the way it moves; it is
// removed when its animation has played once.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_fxBalloonPiece_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxBalloonPiece_Create_0");
    const double dir = Random(self, 359);
    const double sp = RandomRange(self, 3, 6);
    SetVar(self, var::dir, dir);
    SetVar(self, var::sp, sp);
    SetBuiltin(self, builtin::image_speed, sp * 0.1);
    SetBuiltin(self, builtin::image_angle, dir);
    SetVar(self, var::xsp, LengthdirX(self, sp, dir));
    SetVar(self, var::ysp, LengthdirY(self, sp, dir));
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
}

void vnx_Object_fxBalloonPiece_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxBalloonPiece_Step_0");
    const double xx = Var(self, var::xx) + Var(self, var::xsp), yy = Var(self, var::yy) + Var(self, var::ysp);
    SetVar(self, var::xx, xx);
    SetVar(self, var::yy, yy);
    SetX(self, Round(self, xx));
    SetY(self, Round(self, yy));
    const double xsp = Var(self, var::xsp) * 0.85, ysp = Var(self, var::ysp) * 0.85;
    SetVar(self, var::xsp, xsp);
    SetVar(self, var::ysp, ysp);
    const double dir = Real(Call(self, other, func::point_direction, {R(xx), R(yy), R(xx + xsp), R(yy + ysp)}));
    SetVar(self, var::dir, dir);
    SetBuiltin(self, builtin::image_angle, dir);
}

void vnx_Object_fxBalloonPiece_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxBalloonPiece_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
