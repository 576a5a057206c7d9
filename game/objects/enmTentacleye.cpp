// The tentacle eye a bursting crab releases: it leaps, lands and walks slowly,
// turning at walls but walking off ledges; bullets pass it while it is new.
#include "Walker.h"

using namespace gc;
using namespace game;

void vnx_Object_enmTentacleye_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacleye_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 1);
    // After 20 steps Alarm_0 clears bulletThrough.
    SetAlarm(self, 0, 20);
    EnemyBasics(self, 5, 2, 0.25);
    Set(self, var::maxsp, 0.5);
    // The crab's ReleaseEyes writes xsp and ysp after this Create, so each eye leaps at plus or
    // minus 2 with ysp -3.
    Set(self, var::xsp, 0.5);
    Set(self, var::grounded, 1);
}

void vnx_Object_enmTentacleye_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTentacleye_Alarm_0");
    Set(self, var::bulletThrough, 0);
}

// No alarm held in a stop, no hit flash; far below the view it hangs in place.
void vnx_Object_enmTentacleye_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacleye_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        WalkGravity(self);
        WalkWall(self);
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::sParentSolid)});
        if (!Same(V(self, var::ycollision), 0)) Set(self, var::ysp, 0);
        // Grounded means solid one pixel below the tracked position xx, yy.
        const bool grounded = Meets(self, V(self, var::xx), V(self, var::yy) + 1, object::sParentSolid);
        Set(self, var::grounded, grounded ? 1 : 0);
        double xsp = V(self, var::xsp);
        if (grounded) {
            BSet(self, builtin::sprite_index, sprite::sprTentacleye);
            // Clamped only on the ground, so the leap keeps full speed in the air: on landing, -2
            // becomes 0.5 times -1, that is -0.5.
            if (Greater(std::fabs(xsp), V(self, var::maxsp))) xsp = V(self, var::maxsp) * Sign(xsp);
            Set(self, var::xsp, xsp);
        } else {
            // Airborne frame: 4 while falling, 2 while rising.
            BSet(self, builtin::image_index, Greater(V(self, var::ysp), 0) ? 4 : 2);
        }
        // At zero speed it keeps its last facing.
        if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
        Set(self, var::xx, V(self, var::xx) + xsp);
        const double bottom = ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight);
        // Only the fall stops far below the view; xsp still moves it sideways.
        if (Less(V(self, var::yy), bottom + 32)) Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
    }
    // Checked even during a time stop.
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.plip = true;
        EnemyDeath(self, other, R(-1), -1, extras);
    }
}

void vnx_Object_enmTentacleye_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTentacleye_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmTentacleye_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HeightTestedContact(self, other, Y(self));
}
