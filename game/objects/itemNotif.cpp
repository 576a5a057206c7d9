// A small notice of a bonus, "+ n" about a charge-cell or heart icon: it
// rises about 20 pixels, blinks from its 60th step and goes at its 90th.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_itemNotif_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_itemNotif_Create_0");
    // Each step ysp is multiplied by decreaseBy (0.85), so the notice rises 3, then 2.55, then
    // about 2.17 pixels, and the total approaches 3 / 0.15 = 20.
    SetVar(self, var::ysp, -3);
    *I(self, var::text) = Str("+ 1");
    // Alarm 1 at 60 raises flashing and Alarm 0 at 90 removes the notice, so flashing covers its
    // last 30 steps.
    SetAlarm(self, 0, 90);
    SetAlarm(self, 1, 60);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    SetVar(self, var::decreaseBy, 0.85);
    // notifType picks the frame of sprItemNotif. notifAmount, which Draw prints, is not set here,
    // so the creator must set it before the first Draw.
    SetVar(self, var::notifType, 0);
}

void vnx_Object_itemNotif_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_itemNotif_Alarm_1");
    SetVar(self, var::flashing, 1);
}

void vnx_Object_itemNotif_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_itemNotif_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_itemNotif_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_itemNotif_Step_0");
    SetY(self, Y(self) + Var(self, var::ysp));
    SetVar(self, var::ysp, Var(self, var::ysp) * Var(self, var::decreaseBy));
    BlinkStep(self);
}

void vnx_Object_itemNotif_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_itemNotif_Draw_0");
    // The width is measured from text, not from the printed "+ n" string. ClampIntoView gives the
    // one x that both the text and the icon use.
    const double width = StringWidth(self, *I(self, var::text));
    SetVar(self, var::stWidth, width);
    double over = 0, under = 0;
    const double x = ClampIntoView(X(self), width, ViewGet(self, other, kViewX), ViewGet(self, other, kViewWidth), &over, &under);
    SetVar(self, var::xxx, x);
    SetVar(self, var::overXview, over);
    SetVar(self, var::underXview, under);
    Call(self, other, func::draw_set_valign, {R(1)});
    Call(self, other, func::draw_set_halign, {R(1)});
    if (Truth(*I(self, var::drawing))) {
        Run(vnx_Script_scrDrawBorderTextBlack, self, other,
            {R(x), R(Y(self)), Join({Str("+ "), Call(self, other, func::string, {*I(self, var::notifAmount)})})});
        Call(self, other, func::draw_sprite, {R(sprite::sprItemNotif), *I(self, var::notifType), R(x), R(Y(self))});
    }
    // Only halign is put back to 0; valign stays at 1 after this draw.
    Call(self, other, func::draw_set_halign, {R(0)});
}
