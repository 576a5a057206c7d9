// A rising text in the gem colours, drawn on the effect surface; it gives way
// to a plain rising text it overlaps when it is the older.
#include "../scripts/SurfaceTarget.h"
#include "FxCode.h"

using namespace gc;
using namespace game;

// RisingTextX is defined alongside fxRisingText. Declaring it here lets the gem text use the same
// view clamp, which also refreshes stWidth, overXview, underXview and xxx on this instance.
GAME_SCRIPT(action_kill_object);
GAME_SCRIPT(scrGemmyText);
double RisingTextX(CInstance* self, CInstance* other);

void vnx_Object_fxRisingGemmyText_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingGemmyText_Create_0");
    // The speed starts at -3 and is multiplied by decreaseBy (0.85) each Step, so the total rise
    // can never exceed 3/(1-0.85) = 20 pixels.
    SetVar(self, var::ysp, -3);
    *I(self, var::text) = Str("+100 GEMS#+50 AMMO");
    // Alarm 1 at 60 fires before alarm 0 at 90, which leaves 30 steps in which flashing is set
    // before the text is killed.
    SetAlarm(self, 0, 90);
    SetAlarm(self, 1, 60);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    SetVar(self, var::decreaseBy, 0.85);
}

void vnx_Object_fxRisingGemmyText_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingGemmyText_Alarm_1");
    SetVar(self, var::flashing, 1);
}

void vnx_Object_fxRisingGemmyText_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingGemmyText_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_fxRisingGemmyText_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxRisingGemmyText_Step_0");
    // Position moves first and the speed decays after. The first Step therefore moves a full 3
    // pixels, and the next moves 2.55.
    SetY(self, Y(self) + Var(self, var::ysp));
    SetVar(self, var::ysp, Var(self, var::ysp) * Var(self, var::decreaseBy));
    BlinkStep(self);
}

void vnx_Object_fxRisingGemmyText_Collision_8cda89b3_6d7d_8662_32d7_2dd2bbb8c194(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Both texts of an overlapping pair run this event, but only the one with the smaller id
    // moves. The pair therefore separates instead of both sliding down.
    if (Builtin(self, builtin::id) < Builtin(other, builtin::id)) SetY(self, Y(self) + 1);
}

void vnx_Object_fxRisingGemmyText_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingGemmyText_Draw_0");
    // The x is clamped in room coordinates. The view origin is subtracted below because the call
    // draws onto the effect surface, which uses view-relative coordinates.
    const double x = RisingTextX(self, other);
    // If the surface can't be targeted, nothing is drawn, and the early return skips both the
    // halign change and ResetTarget.
    if (!TargetSurface(self, other, *G(var::surfaceFx))) return;
    // Halign 1 centres the text on x. It is set back to 0 afterwards so that later drawing is
    // left-aligned again.
    Call(self, other, func::draw_set_halign, {R(1)});
    if (Truth(*I(self, var::drawing)))
        Run(vnx_Script_scrGemmyText, self, other,
            {R(x - ViewGet(self, other, kViewX)), R(Y(self) - ViewGet(self, other, kViewY)), *I(self, var::text)});
    Call(self, other, func::draw_set_halign, {R(0)});
    // This pairs with the successful TargetSurface call so that later drawing goes back to the
    // normal target.
    ResetTarget(self, other);
}
