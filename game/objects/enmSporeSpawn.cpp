// The spore spawner: stands still and fires pairs of spores upward, a narrow
// pair, a short pause, a wide pair, a long pause. Each volley is started by
// an alarm and released by its shooting animation, so a hit that restarts
// the animation delays the pair. It keeps shooting through a time stop.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmSporeSpawn_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSporeSpawn_Create_0");
    event_inherited_native(self, other);
    Set(self, var::emitTimer, 90);
    SetAlarm(self, 1, 90);
    Set(self, var::shooting, 0);
    SpriteSetNamed(self, sprite::sprSporenIdle, sprite::sprSporenHit, sprite::sprSporenDead, false);
    Set(self, var::cola, 1);
    EnemyBasics(self, 110, 6, 0.2);
}

// The volley starts: the shooting animation from its first frame. (Its
// imgSp is raised but never copied into image_speed, so the animation keeps
// its pace and the pair comes 11 steps later.)
void vnx_Object_enmSporeSpawn_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSporeSpawn_Alarm_1");
    Set(self, var::shooting, 1);
    Set(self, var::imgSp, 0.3);
    Set(self, var::normalSpr, sprite::sprSporenShoot);
    BSet(self, builtin::sprite_index, sprite::sprSporenShoot);
    BSet(self, builtin::image_index, 0);
}

void vnx_Object_enmSporeSpawn_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSporeSpawn_Step_0");
    HitFlash(self, 0);
    StunSprite(self);
    if (Same(V(self, var::shooting), 1) && Greater(B(self, builtin::image_index), 2)) {
        const double x = X(self), y = Y(self) - 8;
        *I(self, var::mySpore1) = Create(self, x, y, object::Spore);
        *I(self, var::mySpore2) = Create(self, x, y, object::Spore);
        // The narrow pair comes first and the next volley soon; after the wide
        // pair the long pause.
        const bool narrow = Same(V(self, var::cola), 1);
        SetOn(*I(self, var::mySpore1), var::sporeDir, R(narrow ? 70 : 45));
        SetOn(*I(self, var::mySpore2), var::sporeDir, R(narrow ? 110 : 135));
        Set(self, var::cola, V(self, var::cola) * -1);
        const double emitTimer = V(self, var::emitTimer);
        SetAlarm(self, 1, narrow ? emitTimer - 60 - 15 : emitTimer);
        Set(self, var::shooting, 2);
    }
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

// The animation that fired the pair has ended: back to idle.
void vnx_Object_enmSporeSpawn_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSporeSpawn_Other_7");
    if (!Same(V(self, var::shooting), 2)) return;
    Set(self, var::shooting, 0);
    Set(self, var::normalSpr, sprite::sprSporenIdle);
    Set(self, var::imgSp, 0.2);
}

void vnx_Object_enmSporeSpawn_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSporeSpawn_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmSporeSpawn_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSporeSpawn_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmSporeSpawn_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Truth(Call(self, other, func::instance_exists, {R(object::objPlayer_n)}))) return;  // no player, no stomp
    Run(vnx_Script_typStompable, self, other);
}
