// The moment of death: the view flashes white for three steps, then the game
// runs slowly (20 steps a second and a 46 ms hold in every drawing) until the
// twentieth step brings it back to 60.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(sleep);

void vnx_Object_objDeathFlashFx_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeathFlashFx_Create_0");
    SetVar(self, var::flash, 1);
    SetAlarm(self, 0, 3);
    SetAlarm(self, 1, 20);
    SetBuiltin(self, builtin::room_speed, 20);
    SetVar(self, var::slown, 46);
}

void vnx_Object_objDeathFlashFx_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeathFlashFx_Alarm_0");
    SetVar(self, var::flash, 0);
}

void vnx_Object_objDeathFlashFx_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeathFlashFx_Alarm_1");
    SetBuiltin(self, builtin::room_speed, 60);
    SetVar(self, var::slown, 0);
    Destroy(self);
}

void vnx_Object_objDeathFlashFx_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDeathFlashFx_Draw_0");
    if (Truth(*I(self, var::flash))) {
        Call(self, other, func::draw_set_colour, {R(0xFFFFFF)});
        const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
        Call(self, other, func::draw_rectangle,
             {R(vx), R(vy), R(vx + ViewGet(self, other, kViewWidth)), R(vy + ViewGet(self, other, kViewHeight)), R(0)});
        Call(self, other, func::draw_set_colour, {R(0x000000)});
    }
    Run(vnx_Script_sleep, self, other, {*I(self, var::slown)});
}
