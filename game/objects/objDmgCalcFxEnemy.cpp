// An enemy's lost hit points as "-n" in black, rising straight up; 45 steps.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderText);

void vnx_Object_objDmgCalcFxEnemy_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxEnemy_Create_0");
    // Shown as "-0" when no amount is stored after creation.
    SetVar(self, var::dmgamt, 0);
    // The rise shrinks by a tenth each step from 3 pixels, so it tends to 30 pixels in all and
    // reaches about 29.7 by the 45th step.
    SetVar(self, var::ysp, 3);
    SetAlarm(self, 0, 45);
}

void vnx_Object_objDmgCalcFxEnemy_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxEnemy_Step_0");
    SetY(self, Y(self) - Var(self, var::ysp));
    SetVar(self, var::ysp, Var(self, var::ysp) * 0.9);
}

void vnx_Object_objDmgCalcFxEnemy_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDmgCalcFxEnemy_Draw_0");
    Call(self, other, func::draw_set_halign, {R(1)});
    // The amount becomes text and gets a leading minus, so 5 is drawn as "-5".
    const SValue amount = Call(self, other, func::string, {*I(self, var::dmgamt)});
    Run(vnx_Script_scrDrawBorderText, self, other,
        {R(X(self)), R(Y(self)), Join({Str("-"), amount})});
    // Alignment goes back to left so later text drawing is not centred.
    Call(self, other, func::draw_set_halign, {R(0)});
}

void vnx_Object_objDmgCalcFxEnemy_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDmgCalcFxEnemy_Alarm_0");
    Destroy(self);
}
