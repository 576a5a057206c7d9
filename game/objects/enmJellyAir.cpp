// The air jelly: swims toward the player by turning a few degrees a step,
// faster heading down; stompable, it leaves the air bubble it carries.
#include "Homing.h"

using namespace gc;
using namespace game;

void vnx_Object_enmJellyAir_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 0);
    Set(self, var::ehp, 25);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.2);
    Set(self, var::maxsp, 0.4);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 3);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 4);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_enmJellyAir_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmJellyAir_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmJellyAir_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Step_0");
    // Its own freeze: no alarm held, no move and no rounding.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            SetDirection(self, V(self, var::hitDir));
            Set(self, var::movesp, 3);
            BSet(self, builtin::image_index, 0);
            PlaySoundOL(self, R(sound::sfxJellyHit), 50, 0, 1, "enemymove");
            Set(self, var::hitStun, 1);
            SetAlarm(self, 1, 5);
        }
        // The limit of the next Step follows the heading: faster downward.
        HomingStep(self, other, {0, false, true});
        WallContact(self, other);
        MoveBySpeed(self);
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxJellyDeath), 50, 0, 1, "enemymove");
        Create(self, X(self), Y(self), object::airBubbleS);
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprEnmJellyHit : sprite::sprEnmWhiteJelly);
}

void vnx_Object_enmJellyAir_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy: straight away from the other enemy.
void vnx_Object_enmJellyAir_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Collision_subparentEnemy");
    PushApart(self, other);
}

void vnx_Object_enmJellyAir_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Collision_objPlayer_n");
    Run(vnx_Script_typStompable, self, other);
}

// The air bubble it carries hangs under its body.
void vnx_Object_enmJellyAir_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmJellyAir_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_sprite, {R(sprite::sprBubbleSmall), BuiltinGet(self, builtin::image_index), R(X(self)), R(Y(self) + 6)});
    Call(self, other, func::draw_self);
}
