// The ballistic step the hoppers share: the pass against thin platforms,
// the pass against walls with a bounce, the ground probe, the move of the
// real-valued position and the time-stop hold.
#pragma once
#include "../scripts/EnemyCode.h"

namespace gc {

// Gravity then, where the hopper has one, the fall cap.
inline void HopGravity(CInstance* self, double g, bool capped) {
    using namespace game;
    double ysp = V(self, var::ysp) + g;
    if (capped && AtLeast(ysp, GV(var::maxgrav))) ysp = GV(var::maxgrav);
    Set(self, var::ysp, ysp);
}

// Thin platforms hold only from above; walls stop and bounce; the probe one
// pixel down decides the footing.
inline void HopPasses(CInstance* self, CInstance* other, double bounce) {
    using namespace game;
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentThinwall)});
    if (Same(V(self, var::ycollision), 1) && !Meets(self, V(self, var::xx), V(self, var::yy), object::parentThinwall)) {
        Set(self, var::grounded, 1);
        Set(self, var::ysp, 0);
    }
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
    if (!Same(V(self, var::xcollision), 0)) Set(self, var::xsp, V(self, var::xsp) * bounce);
    const double ycollision = V(self, var::ycollision);
    if (!Same(ycollision, 0)) {
        Set(self, var::ysp, 0);
        if (Same(ycollision, 1)) Set(self, var::grounded, 1);
    }
    if (Meets(self, V(self, var::xx), V(self, var::yy) + 1, object::sParentSolid)) {
        if (Greater(V(self, var::ysp), 0)) Set(self, var::grounded, 1);
    } else {
        Set(self, var::grounded, 0);
    }
}

// Sideways only while airborne, downwards always; then the rounded copy.
inline void HopMove(CInstance* self, bool move) {
    using namespace game;
    if (move) {
        if (!T(self, var::grounded)) Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    }
    RoundPosition(self);
}

// While time is stopped: no animation, and the running alarms 0 to 2 held.
inline void HopFreeze(CInstance* self) {
    BSet(self, game::builtin::image_speed, 0);
    for (int k = 0; k <= 2; ++k)
        if (Greater(Alarm(self, k), 0)) SetAlarm(self, k, Alarm(self, k) + 1);
}

inline bool InViewBand(CInstance* self, CInstance* other, double bottom) {
    return Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(bottom)}));
}

}  // namespace gc
