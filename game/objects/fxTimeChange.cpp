// The hit-stop at the start and end of a time stop: the game holds for 30 ms,
// drops to 30 steps a second and climbs back to 60 by 5 every second step.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(sleep);

void vnx_Object_fxTimeChange_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxTimeChange_Create_0");
    SetVar(self, var::flash, 0);
    SetAlarm(self, 0, 2);
    SetVar(self, var::alarmAlarm, 2);
    SetVar(self, var::speedInc, 5);
    SetAlarm(self, 1, Var(self, var::alarmAlarm));
    SetBuiltin(self, builtin::room_speed, 30);
    Run(vnx_Script_sleep, self, other, {R(30)});
}

void vnx_Object_fxTimeChange_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeChange_Alarm_1");
    const double speed = Builtin(self, builtin::room_speed);
    if (Less(speed, 60)) {
        SetBuiltin(self, builtin::room_speed, speed + Var(self, var::speedInc));
        SetAlarm(self, 1, Var(self, var::alarmAlarm));
    } else {
        SetBuiltin(self, builtin::room_speed, 60);
        Destroy(self);
    }
}

void vnx_Object_fxTimeChange_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeChange_Alarm_0");
    SetVar(self, var::flash, 0);
}

// Nothing sets the flag, so the white frame never shows; the drawing stays for
// a flash that may be wanted one day.
void vnx_Object_fxTimeChange_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxTimeChange_Draw_0");
    if (!Truth(*I(self, var::flash))) return;
    Call(self, other, func::draw_set_colour, {R(0xFFFFFF)});
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    Call(self, other, func::draw_rectangle,
         {R(vx), R(vy), R(vx + ViewGet(self, other, kViewWidth)), R(vy + ViewGet(self, other, kViewHeight)), R(0)});
    Call(self, other, func::draw_set_colour, {R(0x000000)});
}
