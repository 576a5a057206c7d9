// The bar: lies still on its side, idles until the player passes above its
// base and then keeps its attack animation for good.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmNbar_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmNbar_Create_0");
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprNbarIdle);
    Set(self, var::stunSpr, sprite::sprNbarDmg);
    Set(self, var::deadSpr, sprite::sprNbarDead);
    // A random 90 or 270 lays it on one side or the other.
    BSet(self, builtin::image_angle, Choose(self, {R(90), R(270)}));
    Set(self, var::ehp, 100);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.225);
    BSet(self, builtin::image_speed, 0.225);
}

void vnx_Object_enmNbar_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmNbar_Step_0");
    // The player must be strictly within 16 either side of its x and above it. With x 200 that
    // means 184 < plx < 216 and ply < y.
    const double x = X(self), plx = GV(var::plx);
    if (Greater(plx, x - 16) && Less(plx, x + 16) && Less(GV(var::ply), Y(self)))
        Set(self, var::normalSpr, sprite::sprNbarShoot);
    // A hit restarts the animation and stuns it; Alarm 0 clears the stun 5 steps later.
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        SetAlarm(self, 0, 5);
    }
    // Once it has seen the player, normalSpr is sprNbarShoot, and it is never set back in this
    // file. So after a stun it returns to the attack animation.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmNbar_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmNbar_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmNbar_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmNbar_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmNbar_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
