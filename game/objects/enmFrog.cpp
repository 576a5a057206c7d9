// The frog: waits, then, while in view, turns toward the player, crouches
// and jumps high toward it; lands, waits again.
#include "Hopper.h"

using namespace gc;
using namespace game;

void vnx_Object_enmFrog_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFrog_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 35);
    // landed starts at 1. If the first step finds the frog airborne, landed is cleared, and
    // touching down then restarts alarm 1.
    Set(self, var::landed, 1);
    Set(self, var::grounded, 0);
    Set(self, var::xsp, 0);
    // nsp is the horizontal jump speed; alarm 1 sets its sign toward the player.
    Set(self, var::nsp, 2);
    Set(self, var::ysp, 0);
    // Gravity is 0.15 per step, halved while the game is in water.
    Set(self, var::ugrav, 0.15);
    Set(self, var::jumpsp, 4);
    Set(self, var::prepare, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 20);
    Set(self, var::imgSp, 0);
    BSet(self, builtin::image_speed, 0);
    // The first look for the player comes after 60 to 120 steps.
    SetAlarm(self, 1, RandomRange(self, 60, 120));
}

namespace {

// Only a grounded frog gets jump speed: -4 up and ±2 across. The crouch is cleared either way.
void Jump(CInstance* self) {
    if (T(self, var::grounded)) {
        Set(self, var::ysp, -V(self, var::jumpsp));
        Set(self, var::xsp, V(self, var::nsp));
        PlaySoundOL(self, R(sound::sfxFrogJump), 50, 0, 1, "enemymove");
    }
    Set(self, var::prepare, 0);
}

}  // namespace

void vnx_Object_enmFrog_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFrog_Step_0");
    if (GT(var::pTimeStop)) {
        HopFreeze(self);
    } else {
        // Image speed is written only when it differs from imgSp.
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        const double ugrav = V(self, var::ugrav);
        HopGravity(self, GT(var::gInWater) ? ugrav / 2 : ugrav, true);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            Set(self, var::prepare, 0);
            PlaySoundOL(self, R(sound::sfxFrogHit), 50, 0, 1, "enemymove");
            BSet(self, builtin::image_index, 0);
            Set(self, var::ysp, 0);
            // A hit keeps 80% of the horizontal speed, so 2 becomes 1.6, and stops vertical
            // motion.
            Set(self, var::xsp, V(self, var::xsp) * 0.8);
            Set(self, var::hitStun, 1);
            // Alarm 2 ends the stun after 5 steps, and alarm 1 makes the next look 60 steps after
            // the hit.
            SetAlarm(self, 2, 5);
            SetAlarm(self, 0, 0);
            SetAlarm(self, 1, 60);
        }
        HopPasses(self, other, -0.3);
        const double xsp = V(self, var::xsp);
        // The frog faces the sign of its horizontal speed and keeps its facing when that speed is
        // 0.
        if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
        // The landed latch catches the step of touch-down and restarts the 60-step wait before the
        // next look.
        if (T(self, var::grounded) && !T(self, var::landed)) {
            Set(self, var::landed, 1);
            SetAlarm(self, 1, 60);
        }
        if (!T(self, var::grounded)) Set(self, var::landed, 0);
        // While its own position meets water, horizontal speed decays 5% per step.
        if (Truth(Call(self, other, func::position_meeting, {R(X(self)), R(Y(self)), R(object::parentWater)})))
            Set(self, var::xsp, V(self, var::xsp) * 0.95);
        HopMove(self, InViewBand(self, other, 32));
    }
    // Returning here skips the sprite choice after death.
    if (EnemyDiesNow(self)) {
        EnemyDeath(self, other, R(sprite::sprFrogDead), sound::sfxFrogDeath);
        return;
    }
    // Sprite priority is stun, then crouch, then idle, then air. In the air animation stops, with
    // frame 0 while rising and frame 1 while falling.
    if (T(self, var::hitStun)) {
        BSet(self, builtin::sprite_index, sprite::sprFrogDamage);
    } else if (T(self, var::grounded) && T(self, var::prepare)) {
        BSet(self, builtin::sprite_index, sprite::sprFrogPrepare);
    } else if (T(self, var::grounded)) {
        BSet(self, builtin::sprite_index, sprite::sprFrogIdle);
        Set(self, var::imgSp, 0.2);
    } else {
        BSet(self, builtin::sprite_index, sprite::sprFrogAir);
        Set(self, var::imgSp, 0);
        BSet(self, builtin::image_index, Less(V(self, var::ysp), 0) ? 0 : 1);
    }
}

// The jump, when still on the ground.
void vnx_Object_enmFrog_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFrog_Alarm_0");
    Jump(self);
    // After a jump, the next look comes 60 steps later; landing restarts this wait as well.
    SetAlarm(self, 1, 60);
}

// The preparation: on the ground and in view it turns to the player and
// crouches for 60 steps; otherwise it looks again 60 steps later.
void vnx_Object_enmFrog_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFrog_Alarm_1");
    if (T(self, var::grounded) && Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) {
        Set(self, var::prepare, 1);
        PlaySoundOL(self, R(sound::sfxFrogPrejump), 50, 0, 1, "enemymove");
        const bool right = Greater(GV(var::plx), X(self));
        // The ±1 horizontal speed turns the frog to face the player through Step's facing update,
        // before it jumps.
        Set(self, var::xsp, right ? 1 : -1);
        Set(self, var::nsp, right ? 2 : -2);
        // The jump fires 60 steps after the crouch begins.
        SetAlarm(self, 0, 60);
    } else {
        SetAlarm(self, 1, 60);
    }
}

void vnx_Object_enmFrog_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFrog_Alarm_2");
    // Ends the hit stun that Step started.
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmFrog_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFrog_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmFrog_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

// Collision with enmFrog: the frog with the smaller id jumps off at once.
void vnx_Object_enmFrog_Collision_8e00b2ec_0741_13c7_2e6a_5fb2ef6f538d(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Without another instance there is nothing to do. Of two touching frogs, only the one with
    // the smaller id goes on.
    if (!other || self->id >= other->id) return;
    Jump(self);
    // The next look waits 90 steps instead of 60.
    SetAlarm(self, 1, 90);
}
