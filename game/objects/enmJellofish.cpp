// The jellofish: a rare, tough jelly in the middle of the shaft that lunges
// at where the player is once a cycle and glides to a stop; a hit stops it.
#include "WaterEnemy.h"

GAME_SCRIPT(outOfView);

using namespace gc;
using namespace game;

void vnx_Object_enmJellofish_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellofish_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 0);
    // Whatever x it was made at, it is moved to 240 before aiming, so the aim at the player's
    // eplx/eply is taken from x 240.
    BSet(self, builtin::x, 240);
    Set(self, var::normalSpr, sprite::sprJellofish);
    Set(self, var::stunSpr, sprite::sprJellofishHit);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::eplx), *G(var::eply)})));
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    Set(self, var::boost, 0);
    // Starts on a random frame, so its first lunge waits until the animation comes round to frame
    // 0.
    BSet(self, builtin::image_index, IRandom(self, B(self, builtin::image_number) - 1));
    Set(self, var::ehp, 100);
    Set(self, var::movesp, 0.7);
    // This sideways speed only sets its facing through xscaleXsp; from the first step on, xsp and
    // ysp are rebuilt from movesp and the heading. The starting 0.7 decays like a lunge: after
    // about 74 steps it drops under 0.05 and snaps to 0.
    Set(self, var::xsp, V(self, var::movesp) * Choose(self, {R(1), R(-1)}));
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.08);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    Run(vnx_Script_xscaleXsp, self, other);
}

void vnx_Object_enmJellofish_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmJellofish_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmJellofish_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellofish_Step_0");
    if (!TimeStopFreeze(self, other)) {
        // The aim is taken once, on the first step of the first frame.
        if (Same(std::floor(B(self, builtin::image_index)), 0)) {
            // The boost latch keeps it from aiming again on the next steps of frame 0. At
            // image_speed 0.08 a frame lasts about 12.5 steps.
            if (!T(self, var::boost)) {
                SetDirection(self,
                             Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::eplx), *G(var::eply)})));
                // A lunge starts at speed 2 and loses 3.5% a step. 2 × 0.965^104 ≈ 0.049, so the
                // glide ends after 104 steps.
                Set(self, var::movesp, 2);
                Set(self, var::boost, 1);
            }
        } else {
            // Leaving frame 0 re-arms the lunge for the next time the cycle returns there.
            Set(self, var::boost, 0);
        }
        const double speed = V(self, var::movesp), heading = Direction(self);
        Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(speed), R(heading)})));
        Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(speed), R(heading)})));
        Run(vnx_Script_xscaleXsp, self, other);
        // Only a positive speed decays. The next line zeroes anything under 0.05, so the glide
        // ends at exactly 0 and never creeps on forever.
        if (Greater(V(self, var::movesp), 0)) Set(self, var::movesp, V(self, var::movesp) * 0.965);
        if (Less(std::fabs(V(self, var::movesp)), 0.05)) Set(self, var::movesp, 0);
        MoveBySpeed(self);
        RoundPosition(self);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            PlaySoundOL(self, R(sound::sfxJellofishHit), 50, 0, 1, kWaterEnemy);
            // Zeroing the speed ends the glide at once. The boost latch is left alone, so it does
            // not lunge again until the cycle comes back to frame 0.
            Set(self, var::movesp, 0);
            Set(self, var::hitStun, 1);
            // Alarm 0 fires 5 steps later and ends the stun through HitStunOver.
            SetAlarm(self, 0, 5);
        }
    }
    // This is outside the time-stop branch, so the sprite swap and the death check run even while
    // it is frozen.
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(-1), sound::sfxJellofishDeath, {}, kWaterEnemy);
}

void vnx_Object_enmJellofish_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellofish_Step_2");
    Run(vnx_Script_outOfView, self, other, {R(64), R(640)});
}

void vnx_Object_enmJellofish_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_enmJellofish_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellofish_Draw_0");
    // Drawing the shade first puts it under the sprite drawn next.
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
