// An enemy bullet that cruises at 2 pixels per step, brakes after 16 steps,
// and once slower than 1 plays its sprite once and vanishes.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

// alarm 0 is set to the same 16 as decTimer, and it is this alarm, not decTimer, that turns
// braking on in the code here.
void vnx_Object_enmBulRanged_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBulRanged_Create_0");
    BSet(self, builtin::sprite_index, sprite::sprBulScatter1);
    EnemyBulletDefaults(self, 2, 0);
    Set(self, var::accl, 0.025);
    Set(self, var::maxsp, 2);
    // The frame stays fixed while the bullet cruises; the step starts the animation at 0.5 only
    // once the speed has dropped below 1.
    BSet(self, builtin::image_speed, 0);
    Set(self, var::declSp, 0.9);
    Set(self, var::decelerate, 0);
    Set(self, var::decTimer, 16);
    Set(self, var::animation, 0);
    SetAlarm(self, 0, 16);
}

void vnx_Object_enmBulRanged_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBulRanged_Alarm_0");
    Set(self, var::decelerate, 1);
}

void vnx_Object_enmBulRanged_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBulRanged_Step_0");
    EnemyBulletAim(self);
    // During a time stop the speed and motion freeze, but the aim above and the placement and view
    // check below still run.
    if (!GT(var::pTimeStop)) {
        // declSp 0.9 cuts the speed by a tenth each step, so a speed of 2 with nothing added falls
        // to 2 × 0.9^7 ≈ 0.957, under 1, on the seventh cut.
        if (T(self, var::decelerate)) Set(self, var::ebSpeed, V(self, var::ebSpeed) * V(self, var::declSp));
        EnemyBulletVelocity(self);
        // The animation flag makes this switch happen only once, however long the bullet stays
        // slow.
        if (Less(V(self, var::ebSpeed), 1) && Same(V(self, var::animation), 0)) {
            Set(self, var::animation, 1);
            BSet(self, builtin::image_speed, 0.5);
        }
        EnemyBulletMoveAndAccelerate(self);
    }
    PlaceAtSubPixel(self);
    // The view check sits outside the time-stop test, so a bullet can be destroyed for leaving the
    // view even while time is stopped.
    if (!InView(self, other, 0, -160, 160)) DestroySelf(self, other);
}

void vnx_Object_enmBulRanged_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    EnemyBulletOnPlayer(self, other);
}

// Other event 7 is the animation end, so the one play started at low speed ends the bullet here.
void vnx_Object_enmBulRanged_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBulRanged_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_enmBulRanged_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBulRanged_Draw_0");
    // The shade is drawn first so the sprite lands on top of it.
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
