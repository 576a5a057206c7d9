// An animation drifting in a straight line at the speed its creator gives it;
// it stands still (and stops animating) where time is stopped for it, and goes
// at the end of its animation.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);
GAME_SCRIPT(TimeStopBound);
GAME_SCRIPT(roundPosition);

void vnx_Object_parentMovingFx_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentMovingFx_Create_0");
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
    SetVar(self, var::xsp, 0);
    SetVar(self, var::ysp, 0);
    SetVar(self, var::imgSp, -1);
}

void vnx_Object_parentMovingFx_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentMovingFx_Step_0");
    // The animation speed the creator set after Create is the one to keep.
    if (Equal(*I(self, var::imgSp), R(-1))) *I(self, var::imgSp) = BuiltinGet(self, builtin::image_speed);
    if (Truth(Run(vnx_Script_TimeStopBound, self, other))) {
        if (!Equal(BuiltinGet(self, builtin::image_speed), *I(self, var::imgSp)))
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
        SetVar(self, var::xx, Var(self, var::xx) + Var(self, var::xsp));
        SetVar(self, var::yy, Var(self, var::yy) + Var(self, var::ysp));
    } else if (!Equal(BuiltinGet(self, builtin::image_speed), R(0))) {
        SetBuiltin(self, builtin::image_speed, 0);
    }
    Run(vnx_Script_roundPosition, self, other);
}

void vnx_Object_parentMovingFx_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentMovingFx_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
