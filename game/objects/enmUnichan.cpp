// The unichan: it only falls. Just below the view it drops at a fixed speed so
// it falls away ahead of the view; far below it waits where it is.
#include "../scripts/EnemyCode.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

void vnx_Object_enmUnichan_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUnichan_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprUnichan, sprite::sprUnichanHit, sprite::sprUnichanDeath, true);
    EnemyBasics(self, 10, 1, 0.05);
}

void vnx_Object_enmUnichan_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUnichan_Step_0");
    if (!TimeStopFreeze(self, other)) {
        // The fall is capped: one waiting far below the view would otherwise
        // gather speed without end and, once let go, step through floors (the
        // contact mover tests only where the step ends).
        double ysp = V(self, var::ysp) + GV(var::grav);
        if (AtLeast(ysp, GV(var::maxgrav))) ysp = GV(var::maxgrav);
        const double bottomline = ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight);
        Set(self, var::bottomline, bottomline);
        const double y = Y(self);
        if (Greater(y, bottomline) && Less(y, bottomline + 64)) ysp = 8;
        Set(self, var::ysp, ysp);
        HitFlash(self, 0);
        StunSprite(self);
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::sParentSolid)});
        if (!Same(V(self, var::xcollision), 0)) Set(self, var::xsp, V(self, var::xsp) * -0.3);
        if (!Same(V(self, var::ycollision), 0)) Set(self, var::ysp, 0);
        if (Meets(self, X(self), Y(self), object::parentWall)) Set(self, var::yy, V(self, var::yy) - 1);
        if (Less(Y(self), bottomline + 160)) {
            Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
            Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        }
        RoundPosition(self);
    }
    // The corpse is the dead sprite, not the dying animation deadSpr names.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(sprite::sprUnichanDead), -1);
}

void vnx_Object_enmUnichan_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmUnichan_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmUnichan_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUnichan_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmUnichan_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}
