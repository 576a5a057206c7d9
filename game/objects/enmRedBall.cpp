// The red eyeball: accelerates only while on screen, brakes hard when the
// player gets behind it, bounces off walls, trails red droplets and hurts on
// any touch. Its eye looks toward the player.
#include "Homing.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);

void vnx_Object_enmRedBall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 30);
    Set(self, var::money, 20);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, 0.1);
    Set(self, var::maxsp, 1.2);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 90);
    Set(self, var::rotatesp, 2);
    Set(self, var::ang16, 22.5);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::hitStun, 0);
    Set(self, var::emitTimer, 10);
    SetAlarm(self, 0, 10);
}

void vnx_Object_enmRedBall_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 3);
                BSet(self, builtin::image_index, 0);
                PlaySoundOL(self, R(sound::sfxRedEyeHit), 50, 0, 1, "enemymove");
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            HomingStep(self, other, {0, true, false});
            MirrorOffWalls(self, WallContact(self, other));
            const double xsp = V(self, var::xsp);
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxRedEyeDeath), 50, 0, 1, "enemymove");
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprRedballStun : sprite::sprRedBall);
}

// The trail: a droplet drifting up every ten steps, none during a time stop.
void vnx_Object_enmRedBall_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Alarm_0");
    if (!GT(var::pTimeStop)) {
        const double direction = 90 + RandomRange(self, -20, 20);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(0.1), R(direction), R(0.5)});
    }
    SetAlarm(self, 0, V(self, var::emitTimer));
}

void vnx_Object_enmRedBall_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmRedBall_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmRedBall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    if (Less(Y(self), ViewGet(self, other, kViewY) - 124)) Destroy(self);
}

// Collision with enmRedBall: the heading wavers while they overlap.
void vnx_Object_enmRedBall_Collision_461aabff_9119_fee1_c438_d3c8b501ba95(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmRedBall_Collision_enmRedBall");
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmRedBall_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Collision_objPlayer_n");
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

void vnx_Object_enmRedBall_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
    // Eight 45-degree sectors centred on the compass directions.
    struct Sector {
        double below;
        int32_t eye;
        double scale;
    };
    static constexpr Sector kSectors[] = {
        {1, sprite::sprOrbEye6, 1},  {3, sprite::sprOrbEye9, 1},  {5, sprite::sprOrbEye8, 1},  {7, sprite::sprOrbEye9, -1},
        {9, sprite::sprOrbEye6, -1}, {11, sprite::sprOrbEye3, -1}, {13, sprite::sprOrbEye2, -1}, {15, sprite::sprOrbEye3, 1},
        {16, sprite::sprOrbEye6, 1},
    };
    const double bearing = V(self, var::playerDir), ang16 = V(self, var::ang16);
    Set(self, var::eye, sprite::sprOrbEye6);
    Set(self, var::eyex, 1);
    for (const Sector& s : kSectors) {
        if (!AtLeast(bearing, 0) || !Less(bearing, s.below * ang16)) continue;
        Set(self, var::eye, s.eye);
        Set(self, var::eyex, s.scale);
        break;
    }
    Call(self, other, func::draw_sprite_ext,
         {*I(self, var::eye), R(std::floor(B(self, builtin::image_index))), R(X(self)), R(Y(self) - 5), *I(self, var::eyex), R(1),
          R(0), R(16777215), R(1)});
}
