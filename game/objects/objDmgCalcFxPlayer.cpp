// The player's lost hit points as "-n" in red: it rises about 15 pixels and
// drifts away from the blow, slowing by a fifth each step, and goes after 60 steps.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextRed);

void vnx_Object_objDmgCalcFxPlayer_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxPlayer_Create_0");
    SetVar(self, var::dmgamt, 0);
    SetVar(self, var::enemydir, 0);
    SetVar(self, var::ysp, 3);
    SetVar(self, var::xsp, 999);  // the drift is taken from enemydir on the first Step
    SetAlarm(self, 0, 60);
}

void vnx_Object_objDmgCalcFxPlayer_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxPlayer_Step_0");
    if (Equal(*I(self, var::xsp), R(999))) SetVar(self, var::xsp, LengthdirX(self, 2, Var(self, var::enemydir)));
    SetY(self, Y(self) - Var(self, var::ysp));
    SetX(self, X(self) + Var(self, var::xsp));
    SetVar(self, var::ysp, Var(self, var::ysp) * 0.8);
    SetVar(self, var::xsp, Var(self, var::xsp) * 0.8);
}

void vnx_Object_objDmgCalcFxPlayer_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDmgCalcFxPlayer_Draw_0");
    Call(self, other, func::draw_set_halign, {R(1)});
    const SValue amount = Call(self, other, func::string, {*I(self, var::dmgamt)});
    Run(vnx_Script_scrDrawBorderTextRed, self, other,
        {R(X(self)), R(Y(self)), Join({Str("-"), amount})});
    Call(self, other, func::draw_set_halign, {R(0)});
}

void vnx_Object_objDmgCalcFxPlayer_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxPlayer_Alarm_0");
    Destroy(self);
}
