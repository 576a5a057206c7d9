// The axis chaser: on each axis it speeds toward the player by a fixed amount
// per step up to a limit, so it swings past and back like a weight on two
// springs. It flies through walls.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmXchaser_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmXchaser_Create_0");
    event_inherited_native(self, other);
    SpriteSetCopy(self, sprite::sprEyefishDead);
    Set(self, var::accl, 0.075);
    Set(self, var::maxsp, 1);
    EnemyBasics(self, 15, 1, 0.1);
}

void vnx_Object_enmXchaser_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmXchaser_Alarm_0");
    HitStunOver(self);
}

// One axis: toward the player (away, to the minus side, when level), cut to
// the limit only beyond it.
static double Chase(double speed, double own, double player, double accl, double limit) {
    speed += Greater(player, own) ? accl : -accl;
    if (Greater(std::fabs(speed), limit)) speed = limit * Sign(speed);
    return speed;
}

void vnx_Object_enmXchaser_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmXchaser_Step_0");
    if (!TimeStopFreeze(self, other)) {
        HitFlash(self, 0);
        StunSprite(self);
        const double accl = V(self, var::accl), limit = V(self, var::maxsp);
        Set(self, var::xsp, Chase(V(self, var::xsp), X(self), GV(var::plx), accl, limit));
        Set(self, var::ysp, Chase(V(self, var::ysp), Y(self), GV(var::ply), accl, limit));
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmXchaser_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmXchaser_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmXchaser_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
