// The bare enemy: it never moves; it shows its hit stun, freezes in a time
// stop and dies the standard death.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enemyTemplate_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enemyTemplate_Create_0");
    // The parent's Create runs first, so the values below override it.
    event_inherited_native(self, other);
    Set(self, var::ehp, 15);
    Set(self, var::money, 1);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
    Set(self, var::normalSpr, sprite::sprEyefish);
    Set(self, var::stunSpr, sprite::sprEyefish);
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    // The mask is taken from normalSpr once, so the hit area stays the same when the sprite
    // changes.
    BSet(self, builtin::mask_index, V(self, var::normalSpr));
}

void vnx_Object_enemyTemplate_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enemyTemplate_Step_0");
    // In a time stop the animation freezes and alarmStop is run with 0 each step. Hits are not
    // handled until time moves again.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        Run(vnx_Script_alarmStop, self, other, {R(0)});
    } else {
        // This restores imgSp after a time stop set the speed to 0.
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        // A hit restarts the animation and sets hitStun; Alarm 0 clears it 5 steps later.
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            BSet(self, builtin::image_index, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, 5);
        }
        // stunSpr and normalSpr are the same sprite here, so a hit shows only as the animation
        // restarting.
        BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    }
    // The death check runs even during a time stop.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enemyTemplate_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enemyTemplate_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enemyTemplate_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enemyTemplate_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enemyTemplate_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Contact with the player goes to typStompable.
    Run(vnx_Script_typStompable, self, other);
}
