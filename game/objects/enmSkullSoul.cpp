// The rising skull soul: starts toward the player, turns until it heads
// straight up and rises on a swinging path, leaving red splashes behind.
#include "Ghost.h"

using namespace gc;
using namespace game;

void vnx_Object_enmSkullSoul_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkullSoul_Create_0");
    event_inherited_native(self, other);
    GhostWobbleStart(self, 40);
    Set(self, var::emitTimer, 20);
    // Alarm 3 starts the trail 20 steps in and then re-arms itself from emitTimer.
    SetAlarm(self, 3, 20);
    Set(self, var::ehp, 30);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.5);
    Set(self, var::maxsp, 1);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 3);
    // The first heading points at the player's global position at spawn.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 2);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_enmSkullSoul_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSkullSoul_Alarm_1");
    HitStunOver(self);
}

// The trail: a splash drifting back from the steered heading while time runs.
void vnx_Object_enmSkullSoul_Alarm_3(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkullSoul_Alarm_3");
    // During a time stop the splash is skipped but the alarm still re-arms, so the trail resumes
    // on its 20-step beat. A heading of 90 sends splashes between 250 and 290 degrees.
    if (!GT(var::pTimeStop)) {
        const double angle = Direction(self) + 180 + RandomRange(self, -20, 20);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(0.1), R(angle), R(0.5)});
    }
    SetAlarm(self, 3, V(self, var::emitTimer));
}

void vnx_Object_enmSkullSoul_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkullSoul_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        // circle advances whether or not the soul is active, as long as time runs.
        Set(self, var::circle, V(self, var::circle) + V(self, var::wobblyAdd));
        if (T(self, var::active)) {
            // A hit overwrites movesp, which is 0.5 from Create, with -1.
            if (T(self, var::hit)) Set(self, var::movesp, -1);
            HitFlash(self, 1);
            // 90 is straight up in GameMaker's degrees, the heading it turns toward.
            HeadingStep(self, other, {}, 90);
            Wobble(self, other);
            ShaftSides(self);
            Run(vnx_Script_xscalePlx, self, other);
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // The death check runs even during a time stop. The return keeps the sprite update off a dead
    // soul.
    if (EnemyDiesNow(self)) {
        GhostDeath(self, other);
        return;
    }
    // The sprite is picked from hitStun each step.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprSkullSoulDmg : sprite::sprEnmMoya);
}

void vnx_Object_enmSkullSoul_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkullSoul_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmSkullSoul_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Contact goes straight to HurtPlayer, with no stomp check.
    HurtPlayer(self, other);
}
