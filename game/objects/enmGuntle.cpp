// The bubble emitter: a sturdy enemy that stays put and releases two bubbles
// every 15 frames for as long as it lives.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmGuntle_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGuntle_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprGuntleIdle, sprite::sprGuntleIdle, sprite::sprEyefishDead, false);
    EnemyBasics(self, 150, 6, 0.225);
    Set(self, var::emitTimer, 15);
    SetAlarm(self, 1, 15);
}

void vnx_Object_enmGuntle_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGuntle_Alarm_0");
    HitStunOver(self);
}

// A pair of bubbles every 15 frames, stunned or frozen alike.
void vnx_Object_enmGuntle_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGuntle_Alarm_1");
    for (int k = 0; k < 2; ++k) Create(self, X(self), Y(self), object::guntleBubble);
    SetAlarm(self, 1, V(self, var::emitTimer));
}

// No time-stop test: it animates on while time is stopped.
void vnx_Object_enmGuntle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGuntle_Step_0");
    HitFlash(self, 0);
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmGuntle_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGuntle_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmGuntle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
