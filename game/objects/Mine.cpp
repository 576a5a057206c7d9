// The floating mine: still until a bullet knocks it away, drifting to a stop.
// Once dead and out of its stun it explodes: an explosion that hurts nearby
// enemies and four bullets along the axes. Mines set each other off.
#include "Homing.h"

using namespace gc;
using namespace game;

void vnx_Object_Mine_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Mine_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.2);
    Set(self, var::money, 4);
    Set(self, var::imgSp, 0);
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_Mine_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Mine_Alarm_1");
    HitStunOver(self);
}

static void Explode(CInstance* self, CInstance* other) {
    const double x = X(self), y = Y(self);
    Run(vnx_Script_scrEnemyDeath, self, other);
    Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(1), R(0)});
    RedDroplets(self, other);
    Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
    PlaySoundOL(self, R(sound::sfxJellyDeath), 50, 0, 1, "enemymove");
    Create(self, x, y, object::bulletExplosion1);
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= 3; i->SetReal(Real(*i) + 1)) {
        const SValue bullet = Create(self, x, y, object::enmbul1);
        Set(self, var::myBul, Real(bullet));
        if (CInstance* made = InstanceOf(bullet)) BSet(made, builtin::sprite_index, sprite::sprMineBullet);
        SetOn(bullet, var::ebDir, R(90 * Real(*i)));
        SetOn(bullet, var::imageAngled, R(1));
        SetOn(bullet, var::ebSpeed, R(1.5));
    }
    Destroy(self);
}

void vnx_Object_Mine_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Mine_Step_0");
    if (GT(var::pTimeStop)) {
        // No alarm held: the stun runs out while time is stopped.
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            SetDirection(self, V(self, var::hitAngle));
            Set(self, var::movesp, 1.5);
            BSet(self, builtin::image_index, 0);
            PlaySoundOL(self, R(sound::sfxJellyHit), 50, 0, 1, "enemymove");
            Set(self, var::hitStun, 1);
            SetAlarm(self, 1, 5);
        }
        double movesp = V(self, var::movesp) * 0.95;
        if (Less(std::fabs(movesp), 0.2)) movesp = 0;
        Set(self, var::movesp, movesp);
        Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(Direction(self))})));
        Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(Direction(self))})));
        // A ceiling sends the rest of the drift straight down.
        if (Same(WallContact(self, other).y, -1)) SetDirection(self, 270);
        MoveBySpeed(self);
        RoundPosition(self);
    }
    EnemyDiesNow(self);
    if (!T(self, var::alive) && !T(self, var::hitStun)) {
        Explode(self, other);
        return;
    }
    BSet(self, builtin::image_index, T(self, var::hitStun) ? 1 : 0);
}

void vnx_Object_Mine_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Mine_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with Mine: a Mine in the view sets off both.
void vnx_Object_Mine_Collision_75f9ff9a_ca32_4c3e_8b8b_704d5fc826a4(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) return;
    if (other) With(self, other, other->id, [](CInstance* mine) { Set(mine, var::alive, 0); });
    Set(self, var::alive, 0);
}

// Collision with enmbul1: an enemy bullet sets it off and is spent.
void vnx_Object_Mine_Collision_8507d856_4448_4e6f_b7b7_6c8d8d2059e0(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other) With(self, other, other->id, [](CInstance* bullet) { Destroy(bullet); });
    Set(self, var::alive, 0);
}

// Collision with subparentEnemy: other enemies are no concern of a Mine.
void vnx_Object_Mine_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_Mine_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_Mine_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Mine_Draw_0");
    const bool stunned = T(self, var::hitStun);
    if (stunned) Call(self, other, func::shader_set, {R(shader::shaderHit)});
    Call(self, other, func::draw_self);
    if (stunned) Call(self, other, func::shader_reset);
}
