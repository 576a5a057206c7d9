// The jumping skull: a low hop 30 steps after each landing, mostly keeping
// its direction; it bounces straight back off walls and shatters into debris.
#include "Hopper.h"

using namespace gc;
using namespace game;

void vnx_Object_enmJumpySkull_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJumpySkull_Create_0");
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprJumpySkullIdle);
    Set(self, var::stunSpr, sprite::sprJumpySkullDmg);
    Set(self, var::ehp, 10);
    Set(self, var::active, 0);
    Set(self, var::grounded, 0);
    Set(self, var::jumpySound, Choose(self, {R(sound::sfxJumpyJump1), R(sound::sfxJumpyJump2), R(sound::sfxJumpyJump3),
                                             R(sound::sfxJumpyJump4), R(sound::sfxJumpyJump5)}));
    Set(self, var::xsp, 0.5);
    Set(self, var::ysp, 0);
    const bool aquifer = Same(GV(var::area), 3);
    Set(self, var::ugrav, aquifer ? 0.0681818181818182 : 0.15);
    Set(self, var::jumpsp, aquifer ? -1.5 : -2.2);
    Set(self, var::leapState, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 4);
    Set(self, var::imgSp, 0.175);
    BSet(self, builtin::image_speed, 0.175);
    Set(self, var::leapTimer, 30);
    SetAlarm(self, 1, V(self, var::leapTimer));
    BSet(self, builtin::mask_index, sprite::sprJumpySkull);
}

namespace {

// A hop: up with a little spread, one chance in four of turning; the jump
// sound only for the skull's own hops.
void Hop(CInstance* self, double spread, bool sound) {
    BSet(self, builtin::image_index, 0);
    Set(self, var::leapState, 2);
    Set(self, var::ysp, V(self, var::jumpsp) + RandomRange(self, -spread, spread));
    if (sound) PlaySoundOL(self, *I(self, var::jumpySound), 50, 0, 1, "enemymove");
    Set(self, var::grounded, 0);
    Set(self, var::xsp, V(self, var::xsp) * Choose(self, {R(1), R(1), R(1), R(-1)}));
}

}  // namespace

void vnx_Object_enmJumpySkull_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJumpySkull_Step_0");
    if (GT(var::pTimeStop)) {
        HopFreeze(self);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        HopGravity(self, V(self, var::ugrav), true);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            PlaySoundOL(self, R(sound::sfxJumpyHit), 50, 0, 1, "enemymove");
            BSet(self, builtin::image_index, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, Alarm(self, 0) + 3);
        }
        if (!T(self, var::active)) {
            Set(self, var::active, 1);
            SetAlarm(self, 1, 10 + IRandom(self, 5));
            Set(self, var::leapState, 1);
        }
        HopPasses(self, other, -1);
        if (T(self, var::grounded) && Same(V(self, var::leapState), 2)) {
            SetAlarm(self, 1, V(self, var::leapTimer));
            Set(self, var::leapState, 1);
        }
        HopMove(self, InViewBand(self, other, 32) && !T(self, var::hitStun));
        Run(vnx_Script_xscaleXsp, self, other);
    }
    if (EnemyDiesNow(self)) {
        // The standard death without a corpse; it shatters into two pieces.
        const double x = X(self), y = Y(self);
        const double xx = V(self, var::xx), yy = V(self, var::yy);
        Run(vnx_Script_scrEnemyDeath, self, other);
        Run(vnx_Script_scrBloodfx, self, other, {R(0), R(0)});
        Run(vnx_Script_scrSmokefx, self, other, {R(xx), R(yy), R(1), R(0)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(xx), R(yy), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxJumpyDeath), 50, 0, 1, "enemymove");
        Create(self, x, y - 5, object::breakablesDebris);
        Create(self, x, y - 5, object::breakablesDebris);
        Destroy(self);
        return;
    }
    if (T(self, var::hitStun)) {
        BSet(self, builtin::sprite_index, V(self, var::stunSpr));
    } else if (T(self, var::grounded)) {
        BSet(self, builtin::sprite_index, V(self, var::normalSpr));
        BSet(self, builtin::image_speed, V(self, var::imgSp));
    } else {
        BSet(self, builtin::sprite_index, sprite::sprJumpySkullJump);
        const double last = Less(V(self, var::ysp), 0) ? 2 : B(self, builtin::image_number) - 1;
        if (Greater(B(self, builtin::image_index), last)) BSet(self, builtin::image_speed, 0);
    }
}

void vnx_Object_enmJumpySkull_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmJumpySkull_Alarm_0");
    Set(self, var::hitStun, 0);
}

// The hop when standing, else another try a full wait later.
void vnx_Object_enmJumpySkull_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmJumpySkull_Alarm_1");
    if (T(self, var::grounded)) Hop(self, 0.3, true);
    else SetAlarm(self, 1, V(self, var::leapTimer));
}

void vnx_Object_enmJumpySkull_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJumpySkull_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmJumpySkull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

// Collision with enmJumpySkull: standing on a standing skull, it hops off
// silently; in the air it waits a full wait again.
void vnx_Object_enmJumpySkull_Collision_cfa5f7b7_689a_52d5_f145_a9f42d28b383(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other || !T(other, var::grounded)) return;
    if (T(self, var::grounded)) Hop(self, 0.2, false);
    else SetAlarm(self, 1, V(self, var::leapTimer));
}

// Collision with enmVfrog: the skull with the smaller id takes the frog's
// sideways speed reversed; either way it hops next step.
void vnx_Object_enmJumpySkull_Collision_ef2abbdc_e0f7_48d4_b81a_8e1e7c335785(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other && self->id < other->id) Set(self, var::xsp, -V(other, var::xsp));
    SetAlarm(self, 1, 1);
}
