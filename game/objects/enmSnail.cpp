// The snail: clings to the side of a wall and creeps slowly up and down it,
// turning at obstacles and where its wall ends. Touching it always hurts.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);

void vnx_Object_enmSnail_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnail_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 20);
    Set(self, var::money, 24);
    Set(self, var::xsp, 0);
    // Only ysp is set, to ±0.1. The snail moves only vertically, starting up or down at random.
    Set(self, var::ysp, Choose(self, {R(0.1), R(-0.1)}));
    // allSet 0 defers the wall check to the first step, where it runs once.
    Set(self, var::allSet, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
}

void vnx_Object_enmSnail_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnail_Step_0");
    if (!T(self, var::allSet)) {
        // Onto the wall beside it (the right one first); none, or inside one: gone.
        const double xx = V(self, var::xx), yy = V(self, var::yy);
        if (Meets(self, xx, yy, object::parentWall)) {
            Destroy(self);
            return;
        }
        if (Meets(self, xx + 8, yy, object::parentWall)) {
            BSet(self, builtin::image_xscale, 1);
        } else if (Meets(self, xx - 8, yy, object::parentWall)) {
            BSet(self, builtin::image_xscale, -1);
        } else {
            Destroy(self);
            return;
        }
        Set(self, var::allSet, 1);
    }
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        // Alarms count down each step, so adding 1 while the alarm is positive holds the stun for
        // the length of the stop.
        if (Greater(Alarm(self, 2), 0)) SetAlarm(self, 2, Alarm(self, 2) + 1);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            PlaySoundOL(self, R(sound::sfxSlugHit), 50, 0, 1, "enemymove");
            BSet(self, builtin::image_index, 0);
            Set(self, var::hitStun, 1);
            // Each hit extends the stun by 5 steps; with the alarm off (-1) it becomes 4.
            SetAlarm(self, 2, Alarm(self, 2) + 5);
        }
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
        const double ysp = V(self, var::ysp);
        // The probe looks 16 pixels into the wall side and 8 pixels ahead along the crawl. With
        // xscale 1, xx 100, yy 50 and ysp -0.1 it probes (116, 42).
        const double probeX = V(self, var::xx) + B(self, builtin::image_xscale) * 16;
        const double probeY = V(self, var::yy) + Sign(ysp) * 8;
        // faceEnds is true when the point test finds no wall there, meaning the wall ends ahead.
        const bool faceEnds = Real(Call(self, other, func::collision_point,
                                        {R(probeX), R(probeY), R(object::parentWall), R(0), R(0)})) < 100000;
        // A vertical collision or a wall end both reverse ysp. ysp stays ±0.1, so the probe never
        // sits level with the snail.
        if (!Same(V(self, var::ycollision), 0) || faceEnds) Set(self, var::ysp, -ysp);
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        // yscale is set opposite to the sign of ysp, so a climbing snail (ysp -0.1) gets 1.
        if (!Same(V(self, var::ysp), 0)) BSet(self, builtin::image_yscale, -Sign(V(self, var::ysp)));
        RoundPosition(self);
    }
    // The death check sits outside the time-stop branch. The return skips the sprite update after
    // death.
    if (EnemyDiesNow(self)) {
        EnemyDeath(self, other, R(sprite::sprEnmSnailDead), sound::sfxSlugDeath);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprEnmSnailHit : sprite::sprEnmSnail);
}

void vnx_Object_enmSnail_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSnail_Alarm_2");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmSnail_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnail_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Any touch hurts: there is no stomping a snail.
void vnx_Object_enmSnail_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
