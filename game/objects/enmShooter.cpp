// The stationary shooter: stands where it was put and sends a ranged bullet
// to its right every 90 frames, whatever the player does.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmShooter_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmShooter_Create_0");
    event_inherited_native(self, other);
    SpriteSetCopy(self, sprite::sprEyefishDead);
    SetAlarm(self, 1, 90);
    EnemyBasics(self, 15, 1, 0.1);
}

// The volley alarm is not held by the time stop: the shooter fires on.
void vnx_Object_enmShooter_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmShooter_Alarm_1");
    const SValue bullet = Create(self, X(self) + 8, Y(self), object::enmBulRanged);
    Set(self, var::myBul, Real(bullet));
    SetOn(bullet, var::ebDir, R(0));
    SetAlarm(self, 1, 90);
}

void vnx_Object_enmShooter_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmShooter_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmShooter_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmShooter_Step_0");
    StandardStep(self, other, 0);
}

void vnx_Object_enmShooter_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmShooter_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmShooter_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
