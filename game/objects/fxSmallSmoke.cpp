// A wisp of smoke rising slowly; it goes at the end of its animation.
#include "FxCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxSmallSmoke_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmallSmoke_Create_0");
    // xx and yy hold the exact fractional position, while x and y only get rounded copies. This
    // lets slow drift build up; for example, an xsp of 0.25 moves the drawn smoke one pixel every
    // 4 steps.
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
    SetVar(self, var::xsp, RandomRange(self, -0.25, 0.25));
    SetVar(self, var::ysp, RandomRange(self, -1, -0.2));
    // The animation speed sets the lifetime, because the animation-end event below removes the
    // wisp.
    SetBuiltin(self, builtin::image_speed, RandomRange(self, 0.1, 0.2));
}

void vnx_Object_fxSmallSmoke_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmallSmoke_Step_0");
    SetVar(self, var::xx, Var(self, var::xx) + Var(self, var::xsp));
    SetVar(self, var::yy, Var(self, var::yy) + Var(self, var::ysp));
    SetX(self, Round(self, Var(self, var::xx)));
    SetY(self, Round(self, Var(self, var::yy)));
}

void vnx_Object_fxSmallSmoke_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSmallSmoke_Other_7");
    Destroy(self);
}
