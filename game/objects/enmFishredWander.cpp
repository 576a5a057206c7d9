// The wandering red fish: swims in slow loops of changing size and sense,
// in pulses, wherever it is; it never looks for the player. A hit sends it
// off along the shot. It hurts on contact and leaves a corpse.
#include "Swimmer.h"

using namespace gc;
using namespace game;

void vnx_Object_enmFishredWander_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishredWander_Create_0");
    event_inherited_native(self, other);
    // Turn rate is 0.2 to 2 degrees per step, in a random sense.
    Set(self, var::rotAmt, RandomRange(self, 0.2, 2) * Choose(self, {R(1), R(-1)}));
    Set(self, var::rotSwitchAlarm, 60);
    // Alarm 2 calls SwimmerSpin after 60 steps.
    SetAlarm(self, 2, 60);
    GasCap(self);
    Set(self, var::ehp, 20);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 1);
    Set(self, var::origMaxsp, 1);
    Set(self, var::maxsp, 1);
    // Starts heading straight up.
    SetDirection(self, 90);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
}

void vnx_Object_enmFishredWander_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFishredWander_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmFishredWander_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFishredWander_Alarm_2");
    SwimmerSpin(self);
}

void vnx_Object_enmFishredWander_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishredWander_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::active)) {
            // maxsp is restored from origMaxsp every step.
            Set(self, var::maxsp, V(self, var::origMaxsp));
            // Pulsing: speed falls 0.01 per step and jumps back to maxsp once it is no longer
            // above 0. From 1, this gives a pulse of about 100 steps.
            double movesp = V(self, var::movesp) - 0.01;
            if (!Greater(movesp, 0)) movesp = V(self, var::maxsp);
            Set(self, var::movesp, movesp);
            // A hit sends the fish along the shot at 1.5, which then decays like a pulse. The hit
            // stun ends when alarm 1 fires 5 steps later.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                BSet(self, builtin::image_index, 0);
                Set(self, var::movesp, 1.5);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            // Constant turning draws loops. For example, a rotAmt of 2 completes a circle every
            // 180 steps.
            SetDirection(self, Direction(self) + V(self, var::rotAmt));
            SwimmerBounce(self, other);
            Run(vnx_Script_xscaleXsp, self, other);
            // The fish moves only while scrInView holds; out of view it keeps turning but stays in
            // place.
            if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(-32), R(32)}))) MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // No health left marks the fish as dead; death is handled only while it is still active.
    if (!Greater(V(self, var::ehp), 0)) Set(self, var::alive, 0);
    if (!T(self, var::alive) && T(self, var::active)) SwimmerDeath(self, other, sprite::sprFishRedDead);
    // The sprite is chosen even during a time stop.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprFishRedHit : sprite::sprFishRed);
}

void vnx_Object_enmFishredWander_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishredWander_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmFishredWander_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmFishredWander_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishredWander_Draw_0");
    // The shade is drawn first, so it lies under the fish.
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
