// The floor turret: sits on a block and fires bursts of three short-range
// bullets upward into a cone toward the player. Bullets only make it flash;
// a stomp or the loss of its block kills it. The time stop leaves it be.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmGateTurret_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGateTurret_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprEnmBubble, sprite::sprEnmBubbleHit, sprite::sprEyefishDead, false);
    Set(self, var::bulletImmune, 1);
    Set(self, var::shotCount, 0);
    Set(self, var::emitTimer, 60);
    SetAlarm(self, 1, 60);
    EnemyBasics(self, 15, 6, 0.1);
}

void vnx_Object_enmGateTurret_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGateTurret_Alarm_0");
    HitStunOver(self);
}

// One shot: upward, within 45 degrees of vertical, straight up when the
// player is lower than the turret; three 10 frames apart, then a pause of 60.
void vnx_Object_enmGateTurret_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGateTurret_Alarm_1");
    const SValue bullet =
        Create(self, V(self, var::xx) - Sign(V(self, var::xsp)) * 8, V(self, var::yy), object::pooferBullet);
    Set(self, var::myPoof, Real(bullet));
    double aim = Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)}));
    if (Greater(aim, 180)) aim = 90;
    if (Greater(aim, 135)) aim = 135;
    else if (Less(aim, 45)) aim = 45;
    Set(self, var::pldir, aim);
    SetOn(bullet, var::ebDir, R(aim));
    SetOn(bullet, var::ebSpeed, R(1.8));
    const double shots = V(self, var::shotCount) + 1;
    Set(self, var::shotCount, shots);
    if (Less(shots, 3)) {
        Set(self, var::emitTimer, 10);
    } else {
        Set(self, var::shotCount, 0);
        Set(self, var::emitTimer, 60);
    }
    SetAlarm(self, 1, V(self, var::emitTimer));
}

void vnx_Object_enmGateTurret_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGateTurret_Step_0");
    HitFlash(self, 0);
    StunSprite(self);
    if (!Meets(self, X(self), Y(self) + 8, object::parentWall)) Set(self, var::ehp, 0);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmGateTurret_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGateTurret_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmGateTurret_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
