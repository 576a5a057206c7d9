// A heart that flies to the player and heals one hit point.
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);

void vnx_Object_Heal1_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Heal1_Create_0");
    HomePickupCreate(self);
}

void vnx_Object_Heal1_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Heal1_Alarm_0");
    // Until this alarm fires, the collision with the player does nothing.
    Set(self, var::obtainable, 1);
}

void vnx_Object_Heal1_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Heal1_Step_0");
    if (!GT(var::pTimeStop)) {
        // Each step closes a tenth of the gap to the player, e.g. 100 pixels away becomes 90, then
        // 81, easing in without overshoot; while time is stopped it holds still.
        Set(self, var::xx, V(self, var::xx) + (GV(var::plx) - V(self, var::xx)) / 10);
        Set(self, var::yy, V(self, var::yy) + (GV(var::ply) - V(self, var::yy)) / 10);
    }
    PlaceAtRounded(self);
}

void vnx_Object_Heal1_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Heal1_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_Heal1_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!T(self, var::obtainable)) return;
    // One hit point is given through gainHp, then the heart is destroyed so it cannot heal twice.
    Run(vnx_Script_gainHp, self, other, {R(1)});
    Call(self, other, func::instance_destroy);
}

void vnx_Object_Heal1_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Heal1_Draw_0");
    Call(self, other, func::draw_self);
}
