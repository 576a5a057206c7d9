// A heart rising above the player and following it sideways; it blinks from
// its 40th step and goes at its 60th.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(roundPosition);

void vnx_Object_OverheadNotif_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_OverheadNotif_Create_0");
    SetBuiltin(self, builtin::image_speed, 0);
    // Each step adds ysp to the offset, then multiplies ysp by 0.85. The offsets run -3, -5.55,
    // -7.72 and so on, approaching -3 / 0.15 = -20 pixels above the player.
    SetVar(self, var::ysp, -3);
    SetVar(self, var::yyy, 0);
    // Alarm 1 at 40 sets flashing, and alarm 0 at 60 destroys the heart.
    SetAlarm(self, 0, 60);
    SetAlarm(self, 1, 40);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    SetVar(self, var::decreaseBy, 0.85);
}

void vnx_Object_OverheadNotif_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_OverheadNotif_Alarm_1");
    SetVar(self, var::flashing, 1);
}

void vnx_Object_OverheadNotif_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_OverheadNotif_Alarm_0");
    Destroy(self);
}

void vnx_Object_OverheadNotif_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OverheadNotif_Step_0");
    SetVar(self, var::yyy, Var(self, var::yyy) + Var(self, var::ysp));
    // The position is rebuilt each step from the player's current position, so the heart follows
    // the player both ways.
    SetVar(self, var::yy, Real(*G(var::ply)) + Var(self, var::yyy));
    SetVar(self, var::xx, Real(*G(var::plx)));
    SetVar(self, var::ysp, Var(self, var::ysp) * Var(self, var::decreaseBy));
    Run(vnx_Script_roundPosition, self, other);
    BlinkStep(self);
}

void vnx_Object_OverheadNotif_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_OverheadNotif_Draw_0");
    // drawing starts at 1 here; only a falsy value hides the heart for a frame.
    if (Truth(*I(self, var::drawing))) Call(self, other, func::draw_self);
}
