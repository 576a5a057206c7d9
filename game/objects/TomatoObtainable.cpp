// A tomato that stays where it was put: heals eight hit points and raises
// the gun's capacity by ten, refilling it.
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);

void vnx_Object_TomatoObtainable_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TomatoObtainable_Create_0");
    // The shared pickup setup; the tomato cannot be collected until alarm 0 sets obtainable.
    HomePickupCreate(self);
}

void vnx_Object_TomatoObtainable_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TomatoObtainable_Alarm_0");
    // Until this alarm fires, the collision handler ignores every touch.
    Set(self, var::obtainable, 1);
}

void vnx_Object_TomatoObtainable_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_TomatoObtainable_Step_0");
    // The tomato's position is kept rounded every step.
    PlaceAtRounded(self);
}

void vnx_Object_TomatoObtainable_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TomatoObtainable_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_TomatoObtainable_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Touches before obtainable is set do nothing, and the tomato stays.
    if (!T(self, var::obtainable)) return;
    // Eight hit points are healed through gainHp.
    Run(vnx_Script_gainHp, self, other, {R(8)});
    // Ammo rises by 10, and stammo is set to the new ammo value, so both end up equal.
    GSet(var::ammo, GV(var::ammo) + 10);
    *G(var::stammo) = *G(var::ammo);
    Call(self, other, func::instance_destroy);
}

void vnx_Object_TomatoObtainable_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TomatoObtainable_Draw_0");
    Call(self, other, func::draw_self);
}
