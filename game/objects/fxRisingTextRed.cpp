// A slow rising text in red with a black core; it blinks from its 40th step
// and goes at its 60th.
#include "FxCode.h"

using namespace gc;
using namespace game;

// RisingTextX comes from fxRisingText and clamps x into the view the same way for this text.
GAME_SCRIPT(action_kill_object);
double RisingTextX(CInstance* self, CInstance* other);

void vnx_Object_fxRisingTextRed_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingTextRed_Create_0");
    // With -1 decaying by 0.85 each step, the rise tops out near 1/0.15 ≈ 6.7 pixels, a third of
    // the standard text's rise.
    SetVar(self, var::ysp, -1);
    *I(self, var::text) = Str("?");
    SetAlarm(self, 0, 60);
    SetAlarm(self, 1, 40);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    SetVar(self, var::decreaseBy, 0.85);
}

void vnx_Object_fxRisingTextRed_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingTextRed_Alarm_1");
    SetVar(self, var::flashing, 1);
}

void vnx_Object_fxRisingTextRed_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingTextRed_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_fxRisingTextRed_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingTextRed_Step_0");
    SetY(self, Y(self) + Var(self, var::ysp));
    SetVar(self, var::ysp, Var(self, var::ysp) * Var(self, var::decreaseBy));
    BlinkStep(self);
}

void vnx_Object_fxRisingTextRed_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingTextRed_Draw_0");
    // The clamped x is shared by all five draw_text calls below, so the outline and the core stay
    // aligned.
    const double x = RisingTextX(self, other);
    const double y = Y(self);
    Call(self, other, func::draw_set_halign, {R(1)});
    if (Truth(*I(self, var::drawing))) {
        // The '#' marks are converted to line breaks once, and the result is reused for every
        // pass.
        const SValue text = Call(self, other, func::string_hash_to_newline, {*I(self, var::text)});
        // Colours are in BGR order, so 0x0000FF is red.
        Call(self, other, func::draw_set_colour, {R(0x0000FF)});
        // These are four copies offset one pixel in each direction; for example, x=100 and y=50
        // gives (101,50), (99,50), (100,51) and (100,49). Together they form an outline around the
        // centre.
        const double around[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& p : around) Call(self, other, func::draw_text, {R(p[0]), R(p[1]), text});
        Call(self, other, func::draw_set_colour, {R(0x000000)});
        // The black copy is drawn last so it sits on top of the red outline.
        Call(self, other, func::draw_text, {R(x), R(y), text});
    }
    // Alignment is restored even when drawing is 0, because it was set before the check.
    Call(self, other, func::draw_set_halign, {R(0)});
}
