// The hopping frog: it waits a random while on the ground, hops up and
// sideways under its own light gravity, and waits again where it lands. It
// moves only near the view and while not stunned; every touch hurts.
#include "Hopper.h"

using namespace gc;
using namespace game;

void vnx_Object_enmVfrog_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmVfrog_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 35);
    Set(self, var::active, 0);
    Set(self, var::grounded, 0);
    Set(self, var::xsp, 0.5);
    Set(self, var::ysp, 0);
    Set(self, var::ugrav, 0.15);
    Set(self, var::jumpsp, -3);
    Set(self, var::leapState, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 20);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    SetAlarm(self, 1, 60);
}

namespace {

void ArmHop(CInstance* self) {
    SetAlarm(self, 1, 10 + IRandom(self, 50));
    Set(self, var::leapState, 1);
}

}  // namespace

void vnx_Object_enmVfrog_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmVfrog_Step_0");
    if (GT(var::pTimeStop)) {
        HopFreeze(self);
    } else {
        RestoreImageSpeed(self);
        HopGravity(self, V(self, var::ugrav), true);
        // Each hit adds to the stun left; a stun not running reads -1, so the
        // first one lasts two ticks.
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            BSet(self, builtin::image_index, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, Alarm(self, 0) + 3);
        }
        if (!T(self, var::active)) {
            Set(self, var::active, 1);
            ArmHop(self);
        }
        HopPasses(self, other, -1);
        if (T(self, var::grounded) && Same(V(self, var::leapState), 2)) ArmHop(self);
        HopMove(self, InViewBand(self, other, 32) && !T(self, var::hitStun));
        Run(vnx_Script_xscaleXsp, self, other);
    }
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.plip = true;
        EnemyDeath(self, other, R(-1), -1, extras);
        return;
    }
    if (T(self, var::hitStun)) {
        BSet(self, builtin::sprite_index, sprite::sprJslimeDmg);
    } else if (T(self, var::grounded)) {
        BSet(self, builtin::sprite_index, sprite::sprSmileSlime);
    } else {
        BSet(self, builtin::sprite_index, sprite::sprSmileSlimeAir);
        const double ysp = V(self, var::ysp);
        if (Less(std::fabs(ysp), 1)) BSet(self, builtin::image_index, 1);
        else if (Less(ysp, 0)) BSet(self, builtin::image_index, 0);
        else if (Greater(ysp, 0)) BSet(self, builtin::image_index, 1);
    }
}

void vnx_Object_enmVfrog_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmVfrog_Alarm_0");
    HitStunOver(self);
}

// The hop from the ground; in the air another try after a fresh wait.
void vnx_Object_enmVfrog_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmVfrog_Alarm_1");
    if (T(self, var::grounded)) {
        Set(self, var::leapState, 2);
        Set(self, var::ysp, V(self, var::jumpsp));
        Set(self, var::grounded, 0);
    } else {
        SetAlarm(self, 1, 10 + IRandom(self, 50));
    }
}

void vnx_Object_enmVfrog_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmVfrog_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Two frogs that touch: the lower id heads against the other's way; both hop
// on the next tick.
void vnx_Object_enmVfrog_Collision_ef2abbdc_e0f7_48d4_b81a_8e1e7c335785(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other && self->id < other->id) Set(self, var::xsp, -V(other, var::xsp));
    SetAlarm(self, 1, 1);
}

// A falling player above stomps it; the height test may hurt the player, and
// every touch tries to hurt once more.
void vnx_Object_enmVfrog_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    const double yy = V(self, var::yy), ply = GV(var::ply);
    const bool grounded = PlayerValue(self, var::grounded) > 0.5;
    if (Greater(yy, ply) && !grounded && Greater(PlayerValue(self, var::ysp), 0)) {
        Run(vnx_Script_scrEnemyStomped, self, other);
        Set(self, var::hit, 1);
    }
    if (PlayerValue(self, var::grounded) > 0.5) HurtPlayer(self, other);
    else if (Greater(ply, yy)) HurtPlayer(self, other);
    HurtPlayer(self, other);
}
