// The stationary wisp: hangs in place, flashes when hit and dies.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmFlamewisp_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFlamewisp_Create_0");
    event_inherited_native(self, other);
    // The wisp reuses the eye fish's normal, hit and dead sprites.
    SpriteSetNamed(self, sprite::sprEyefish, sprite::sprEyefishDmg, sprite::sprEyefishDead, false);
    EnemyBasics(self, 15, 6, 0.1);
}

void vnx_Object_enmFlamewisp_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFlamewisp_Alarm_0");
    HitStunOver(self);
}

// No time-stop test: it animates on while time is stopped.
void vnx_Object_enmFlamewisp_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFlamewisp_Step_0");
    // Flash, then sprite choice, then the death check. None of these tests for a time stop.
    HitFlash(self, 0);
    StunSprite(self);
    // Death uses whatever deadSpr SpriteSetNamed stored.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmFlamewisp_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFlamewisp_Step_2");
    // Culled like the other enemies here, with no custom margins.
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmFlamewisp_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Touch is handled as a stomp.
    Run(vnx_Script_typStompable, self, other);
}
