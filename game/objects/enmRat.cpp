// The rat: a walker that walks off ledges while it is between the view's top
// and the player, so it drops toward the player, and patrols once it has stood
// anywhere else. Height-tested on its y.
#include "Walker.h"

using namespace gc;
using namespace game;

void vnx_Object_enmRat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRat_Create_0");
    event_inherited_native(self, other);
    EnemyBasics(self, 15, 6, 0.3);
    Set(self, var::xsp, 0.8);
    Set(self, var::grounded, 1);
    Set(self, var::active, 1);
}

// No alarm is held in a time stop: the stun ends on time.
void vnx_Object_enmRat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRat_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        WalkStep(self, other);
    }
    HitFlash(self, 1);
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprRatDmg : sprite::sprRat);
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.plip = true;
        EnemyDeath(self, other, R(sprite::sprRatDead), -1, extras);
    }
}

void vnx_Object_enmRat_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmRat_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmRat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmRat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HeightTestedContact(self, other, Y(self));
}
