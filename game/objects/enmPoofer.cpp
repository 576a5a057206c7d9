// The drifting four-way shooter: creeps toward the player, turning within a
// cone, and every 60 frames puffs four bullets along the diagonals. It dies
// in red splashes, without a corpse.
#include "Homing.h"

using namespace gc;
using namespace game;

void vnx_Object_enmPoofer_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmPoofer_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletImmune, 0);
    Set(self, var::bulletThrough, 0);
    Set(self, var::ehp, 60);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::pooferTypeD, 1);
    BSet(self, builtin::sprite_index, sprite::sprPooferD);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // The first volley comes 60 steps after creation. Alarm 0 then re-arms itself with emitTimer.
    Set(self, var::emitTimer, 60);
    SetAlarm(self, 0, 60);
    Set(self, var::movesp, 0.2);
    Set(self, var::maxsp, 0.2);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 3);
    // It starts out facing the player's position.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 4);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

// The volley: four bullets from the exact position along the diagonals.
void vnx_Object_enmPoofer_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmPoofer_Alarm_0");
    // The counter is the instance variable i, not a local, so i holds 4 once the volley is done.
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= 3; i->SetReal(Real(*i) + 1)) {
        const SValue bullet = Create(self, V(self, var::xx), V(self, var::yy), object::enmBulRanged);
        // myPoof ends up holding only the last of the four bullets.
        Set(self, var::myPoof, Real(bullet));
        // With i 0 to 3, the directions are 45, 135, 225 and 315.
        SetOn(bullet, var::ebDir, R(45 + 90 * Real(*i)));
        // The sprite is set only when the returned value resolves to an instance.
        if (CInstance* made = InstanceOf(bullet)) BSet(made, builtin::sprite_index, sprite::sprEnmbulCircular);
    }
    // Each volley re-arms the next one.
    SetAlarm(self, 0, V(self, var::emitTimer));
}

void vnx_Object_enmPoofer_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmPoofer_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmPoofer_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmPoofer_Step_0");
    if (GT(var::pTimeStop)) {
        // Its own hold: the volley alarm only, wherever the poofer is.
        if (Greater(Alarm(self, 0), 0)) SetAlarm(self, 0, Alarm(self, 0) + 1);
        BSet(self, builtin::image_speed, 0);
    } else {
        // Once time runs again, the animation speed is put back.
        RestoreImageSpeed(self);
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                // A hit turns it to hitDir before homing resumes, so it starts turning back toward
                // the player from there. Alarm 1 ends the stun after 5 steps.
                SetDirection(self, V(self, var::hitDir));
                BSet(self, builtin::image_index, 0);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            // Homing comes first, then wall contact, then the move, so the move uses the heading
            // and speed the first two leave it with.
            HomingStep(self, other, {}, *G(var::plx), *G(var::ply));
            WallContact(self, other);
            MoveBySpeed(self);
        }
        // The position is rounded even when it is inactive.
        RoundPosition(self);
    }
    // The death check sits outside the time-stop branch, so it also dies during a time stop.
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        Destroy(self);
    }
}

void vnx_Object_enmPoofer_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmPoofer_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmPoofer_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // The contact is height-tested against yy, not its current y.
    HeightTestedContact(self, other, V(self, var::yy));
}
