// A short message floating up from a point of the level: it rises about 20
// pixels while slowing, blinks from its 60th step and goes at its 90th. Two
// texts overlapping push the older one down a pixel a frame; the drawing is kept
// 10 pixels inside the view's sides.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_fxRisingText_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingText_Create_0");
    SetVar(self, var::ysp, -3);
    *I(self, var::text) = Str("+100 GEMS#+50 AMMO");
    SetAlarm(self, 0, 90);
    SetAlarm(self, 1, 60);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    SetVar(self, var::decreaseBy, 0.85);
}

void vnx_Object_fxRisingText_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingText_Alarm_1");
    SetVar(self, var::flashing, 1);
}

void vnx_Object_fxRisingText_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingText_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_fxRisingText_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingText_Step_0");
    SetY(self, Y(self) + Var(self, var::ysp));
    SetVar(self, var::ysp, Var(self, var::ysp) * Var(self, var::decreaseBy));
    BlinkStep(self);
}

void vnx_Object_fxRisingText_Collision_8cda89b3_6d7d_8662_32d7_2dd2bbb8c194(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Only the older text of an overlapping pair gives way.
    if (Builtin(self, builtin::id) < Builtin(other, builtin::id)) SetY(self, Y(self) + 1);
}

// The clamp's work values kept on the text and the x it is drawn at.
double RisingTextX(CInstance* self, CInstance* other) {
    const double width = StringWidth(self, *I(self, var::text));
    SetVar(self, var::stWidth, width);
    double over = 0, under = 0;
    const double x = ClampIntoView(X(self), width, ViewGet(self, other, kViewX), ViewGet(self, other, kViewWidth), &over, &under);
    SetVar(self, var::overXview, over);
    SetVar(self, var::underXview, under);
    SetVar(self, var::xxx, x);
    return x;
}

void vnx_Object_fxRisingText_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingText_Draw_0");
    const double x = RisingTextX(self, other);
    Call(self, other, func::draw_set_halign, {R(1)});
    if (Truth(*I(self, var::drawing)))
        Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(x), R(Y(self)), *I(self, var::text)});
    Call(self, other, func::draw_set_halign, {R(0)});
}
