// The neon red jelly: a frail, faster red jelly in neon that pulses every 60
// steps the way it faced when made, never turns over, is only pushed down by
// hits and dies without a sound.
#include "WaterEnemy.h"

// Declares the outOfView script, which Step_2 runs with the arguments 64 and 640 rather than the
// argument-less scrOutofview used by the other objects here.
GAME_SCRIPT(outOfView);

using namespace gc;
using namespace game;

void vnx_Object_neonRedJelly_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedJelly_Create_0");
    // The parent's create runs first, so every value set below overrides whatever it gave.
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprNeonRedJelly);
    Set(self, var::stunSpr, sprite::sprRedJellyHit);
    // The collision mask copies the sprite current at this point, which this event never sets
    // itself.
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    BSet(self, builtin::image_yscale, Choose(self, {R(1), R(-1)}));
    // After the random choice above, area 5 forces a scale of 1, so every jelly there starts
    // rising.
    if (Same(GV(var::area), 5)) BSet(self, builtin::image_yscale, 1);  // the boss area's jellies all rise
    // The start frame is random, so the first pulse can come sooner than the usual 60 steps.
    BSet(self, builtin::image_index, IRandom(self, B(self, builtin::image_number) - 1));
    Set(self, var::ehp, 5);
    Set(self, var::movesp, 1);
    Set(self, var::xsp, V(self, var::movesp) * Choose(self, {R(1), R(-1)}));
    // The vertical push follows the flip: a scale of 1 gives ysp -1 (upward), and -1 gives ysp 1.
    Set(self, var::ysp, -V(self, var::movesp) * B(self, builtin::image_yscale));
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.05);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
}

void vnx_Object_neonRedJelly_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonRedJelly_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_neonRedJelly_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedJelly_Step_0");
    // While time stands, the animation is frozen and alarmStop is run on alarm 0; movement and
    // pulses are skipped.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        Run(vnx_Script_alarmStop, self, other, {R(0)});
    } else {
        BSet(self, builtin::image_speed, V(self, var::imgSp));
        const double movesp = V(self, var::movesp);
        // Outside x 160–320 the jelly is sent back toward the band at full speed, and its pulse
        // cycle restarts from frame 0.
        if (Less(X(self), 160)) {
            Set(self, var::xsp, movesp);
            BSet(self, builtin::image_index, 0);
        } else if (Greater(X(self), 320)) {
            Set(self, var::xsp, -movesp);
            BSet(self, builtin::image_index, 0);
        }
        // Drag each step: xsp 1 falls to 0.975 after one step, and ysp decays more slowly.
        Set(self, var::xsp, V(self, var::xsp) * 0.975);
        Set(self, var::ysp, V(self, var::ysp) * 0.989);
        MoveBySpeed(self);
        RoundPosition(self);
        Run(vnx_Script_xscaleXsp, self, other);
        // A hit only pushes it down at ysp 1; alarm 0 ends the stun 5 steps later.
        if (T(self, var::hit)) {  // pushed down, no stun
            Set(self, var::hit, 0);
            Set(self, var::ysp, 1);
            SetAlarm(self, 0, 5);
        }
        // The pulse on reaching frame 3, which is never shown: the cycle restarts.
        if (Same(std::floor(B(self, builtin::image_index)), 3)) {
            // Reverses the horizontal direction at full speed (xsp 0.3 becomes -1), while ysp is
            // reset as in Create; at image_speed 0.05, frame 3 comes 60 steps after frame 0.
            Set(self, var::xsp, -movesp * Sign(V(self, var::xsp)));
            Set(self, var::ysp, -movesp * B(self, builtin::image_yscale));
            BSet(self, builtin::image_index, 0);
        }
    }
    // These run even while time stands, so a jelly can still die during a stop.
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(-1), -1);
}

void vnx_Object_neonRedJelly_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedJelly_Step_2");
    Run(vnx_Script_outOfView, self, other, {R(64), R(640)});
}

void vnx_Object_neonRedJelly_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    StompThenHarm(self, other);
}

void vnx_Object_neonRedJelly_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedJelly_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
