// The bat: perches under a ceiling or against a side wall until the player
// drops past it, its perch goes or a shot wakes it; then it flutters after
// the player with a jittered aim.
#include "Homing.h"

using namespace gc;
using namespace game;

void vnx_Object_enmBat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 15);
    Set(self, var::money, 12);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, 1.25);
    Set(self, var::maxsp, 1.25);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.025);
    Set(self, var::moyacone, 20);
    Set(self, var::rotatesp, 10);
    SetDirection(self, IRandom(self, 359));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::hang, 0);
    Set(self, var::allSet, 0);
    Call(self, other, func::instance_deactivate_object, {BuiltinGet(self, builtin::id)});
}

namespace {

bool WallAt(CInstance* self, double x, double y) { return Meets(self, x, y, object::parentWall); }

void Wake(CInstance* self) {
    Set(self, var::active, 1);
    PlaySoundOL(self, R(sound::sfxBatFly), 50, 0, 1, "enemymove");
}

}  // namespace

void vnx_Object_enmBat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Step_0");
    if (!T(self, var::allSet)) {
        const double x = X(self), y = Y(self);
        if (WallAt(self, x, y - 16)) {
            Set(self, var::active, 0);
            Set(self, var::hang, -10);
        } else if (WallAt(self, x + 16, y)) {
            if (!WallAt(self, x, y + 16)) {
                Set(self, var::active, 0);
                Set(self, var::hang, 1);
            }
        } else if (WallAt(self, x - 16, y)) {
            if (!WallAt(self, x, y + 16)) {
                Set(self, var::active, 0);
                Set(self, var::hang, -1);
            }
        }
        Set(self, var::allSet, 1);
    }
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, 3);
            PlaySoundOL(self, R(sound::sfxBatHit), 50, 0, 1, "enemymove");
            SetDirection(self, V(self, var::hitDir));
            Set(self, var::movesp, 3);
            BSet(self, builtin::image_index, 0);
            Set(self, var::active, 1);
        }
        if (T(self, var::active) && !T(self, var::hitStun)) {
            HomingStep(self, other, {20, false, false});
            WallContact(self, other);
            Run(vnx_Script_xscaleXsp, self, other);
            MoveBySpeed(self);
        } else {
            const double x = X(self), y = Y(self);
            if (Greater(GV(var::ply), y - 4)) Wake(self);
            const double hang = V(self, var::hang);
            bool perchGone;
            if (Same(hang, -10)) perchGone = !WallAt(self, x, y - 16);
            else if (T(self, var::hang)) perchGone = !WallAt(self, x + 16, y);
            else perchGone = !WallAt(self, x - 16, y);
            if (perchGone) Wake(self);
        }
        RoundPosition(self);
    }
    if (T(self, var::active)) {
        BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprBatHit : sprite::sprBat);
        BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    } else {
        const double hang = V(self, var::hang);
        if (Greater(hang, -10)) {
            BSet(self, builtin::sprite_index, sprite::sprBatHangWall);
            BSet(self, builtin::image_xscale, -hang);
        } else {
            BSet(self, builtin::sprite_index, sprite::sprBatHang);
        }
        SetDirection(self, 270);
        Set(self, var::movesp, 2);
    }
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(sprite::sprBatDead), sound::sfxBatDeath);
}

void vnx_Object_enmBat_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBat_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmBat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmBat.
void vnx_Object_enmBat_Collision_93cf4e4f_7b7f_a048_abf1_7f7615c53fc6(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Collision_enmBat");
    PushApart(self, other);
}

void vnx_Object_enmBat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Collision_objPlayer_n");
    Run(vnx_Script_typStompable, self, other);
}
