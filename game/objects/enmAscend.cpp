// The rising shooter: climbs into the view from below, swings about the
// room's middle, fires one aimed bullet as it nears the player, climbs past
// and falls back out of the view. It pays no heed to the time stop.
#include "../scripts/ViewRect.h"
#include "Homing.h"

using namespace gc;
using namespace game;

void vnx_Object_enmAscend_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAscend_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprBatAsc, sprite::sprEyefishDmg, sprite::sprEyefishDead, true);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, -1);
    Set(self, var::xasc, 0.01);
    Set(self, var::shot, 0);
    Set(self, var::memPlx, B(self, builtin::room_width) / 2);
    Set(self, var::ascRate, 0.03);
    Set(self, var::descent, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 1);
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
}

void vnx_Object_enmAscend_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAscend_Step_0");
    HitFlash(self, 0);
    StunSprite(self);
    const double y = Y(self), ply = GV(var::ply);
    // Below the view it climbs steadily; inside it, once well above the
    // player, it turns back down for good.
    if (Less(y, ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight))) {
        if (Less(y, ply - 64)) {
            double ysp = V(self, var::ysp) + V(self, var::ascRate) * 2;
            if (Greater(ysp, 2)) ysp = 2;
            Set(self, var::ysp, ysp);
            Set(self, var::descent, 1);
        } else if (!T(self, var::descent)) {
            Set(self, var::ysp, V(self, var::ysp) - V(self, var::ascRate));
        }
    }
    const double xasc = V(self, var::xasc);
    Set(self, var::xsp, V(self, var::xsp) + (Greater(X(self), V(self, var::memPlx)) ? -xasc : xasc));
    if (!T(self, var::shot) && Less(y, ply + 64)) {
        *I(self, var::myBul) = Create(self, X(self), y, object::enmbul1);
        const double aim = Real(Call(self, other, func::point_direction, {R(X(self)), R(y), *G(var::plx), *G(var::ply)}));
        SetOn(*I(self, var::myBul), var::ebDir, R(aim));
        Set(self, var::shot, 1);
    }
    MoveBySpeed(self);
    RoundPosition(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmAscend_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmAscend_Alarm_0");
    HitStunOver(self);
}

// Its own End Step: the cull only (a stomp stays recorded for the gems).
void vnx_Object_enmAscend_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAscend_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmAscend_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Truth(Call(self, other, func::instance_exists, {R(object::objPlayer_n)}))) return;  // no player, no stomp
    Run(vnx_Script_typStompable, self, other);
}
