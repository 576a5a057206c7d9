// The tentacle crab: it falls and lands like the rat but never walks, only
// turns; it bursts into two eyes when the player drops past it or it dies.
#include "Walker.h"

using namespace gc;
using namespace game;

void vnx_Object_enmTentacrab_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacrab_Create_0");
    event_inherited_native(self, other);
    EnemyBasics(self, 20, 10, 0.25);
    Set(self, var::xsp, 0.5);
    Set(self, var::grounded, 1);
    Set(self, var::active, 1);
}

namespace {

// The two eyes leap out up and to either side; their Create runs first, so
// the speeds written here stand.
void ReleaseEyes(CInstance* self, CInstance*) {
    for (double xsp : {-2.0, 2.0}) {
        *I(self, var::myTentacleye) = Create(self, V(self, var::xx), V(self, var::yy), object::enmTentacleye);
        SetOn(*I(self, var::myTentacleye), var::xsp, R(xsp));
        SetOn(*I(self, var::myTentacleye), var::ysp, R(-3));
    }
}

}  // namespace

void vnx_Object_enmTentacrab_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacrab_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        // The flash keeps the frame; a hit taken in a time stop waits for time.
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 1, 5);
        }
        WalkRule rule;
        rule.bandRearms = true;
        rule.artFacesRight = true;
        rule.walks = false;
        WalkStep(self, other, rule);
    }
    // The player dropping past it bursts it, at full health and in a stop too.
    if (Greater(GV(var::ply), Y(self) + 8) && T(self, var::alive)) Set(self, var::alive, 0);
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.beforeEnd = ReleaseEyes;
        extras.plip = true;
        EnemyDeath(self, other, R(sprite::sprTentacrabDead), -1, extras);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprTentacrabDmg : sprite::sprTentacrab);
}

void vnx_Object_enmTentacrab_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTentacrab_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmTentacrab_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacrab_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmTentacrab_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HeightTestedContact(self, other, Y(self));
}
