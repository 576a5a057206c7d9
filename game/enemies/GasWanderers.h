// The clouds that wander instead of homing: their heading turns by a rate of
// their own every step, and an alarm changes that rate from time to time.
#pragma once
#include "GasCloud.h"

GAME_SCRIPT(scrCheckCollisionWith);

namespace gc {

// A new turn rate of 0.2 to 2 degrees either way; the sign is drawn after the
// size, or before it where signFirst says so.
inline double NewTurnRate(CInstance* self, bool signFirst) {
    if (signFirst) {
        const double sign = Choose(self, {R(1), R(-1)});
        return sign * RandomRange(self, 0.2, 2);
    }
    const double size = RandomRange(self, 0.2, 2);
    return size * Choose(self, {R(1), R(-1)});
}

// The re-aim alarm: a new turn rate, the next re-aim 30 to 179 steps on, and,
// with the player strictly within 96 pixels, a straight line at the player.
inline void WanderReaim(CInstance* self, CInstance* other, bool signFirst) {
    using namespace game;
    Set(self, var::rotAmt, NewTurnRate(self, signFirst));
    Set(self, var::rotSwitchAlarm, RandomRange(self, 30, 180));
    SetAlarm(self, 2, V(self, var::rotSwitchAlarm));
    const SValue x = BuiltinGet(self, builtin::x), y = BuiltinGet(self, builtin::y);
    if (Less(Real(Call(self, other, func::point_distance, {x, y, *G(var::plx), *G(var::ply)})), 96)) {
        SetDirection(self, Real(Call(self, other, func::point_direction, {x, y, *G(var::plx), *G(var::ply)})));
        Set(self, var::rotAmt, 0);
    }
}

// In the play room a wanderer left more than 124 pixels above the view goes.
inline void CullHighAboveView(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    if (Less(Y(self), ViewGet(self, other, kViewY) - 124)) Destroy(self);
}

struct WanderRule {
    bool brake = true;        // movesp above maxsp falls by dcclamt
    bool turn = true;         // direction += rotAmt
    bool recompute = false;   // after a bounce the speeds follow the new heading at once
    bool facing = true;
    bool viewGate = false;    // moves only inside scrInView(0, -32, 32)
};

inline void SpeedsFromHeading(CInstance* self, CInstance* other) {
    using namespace game;
    const double movesp = V(self, var::movesp), d = Direction(self);
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(d)})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(d)})));
}

// The wandering move: the speed toward maxsp, the turn, the speeds, the walls
// mirroring the heading, the facing and the advance.
inline void WanderMove(CInstance* self, CInstance* other, const WanderRule& rule) {
    using namespace game;
    double movesp = V(self, var::movesp);
    const double maxsp = V(self, var::maxsp);
    if (Less(movesp, maxsp)) movesp += V(self, var::acclamt);
    if (rule.brake && Greater(movesp, maxsp)) movesp -= V(self, var::dcclamt);
    Set(self, var::movesp, movesp);
    if (rule.turn) SetDirection(self, Direction(self) + V(self, var::rotAmt));
    SpeedsFromHeading(self, other);
    const Contact c = WallContact(self, other);
    MirrorOffWalls(self, c);
    if (rule.recompute && (!Same(c.x, 0) || !Same(c.y, 0))) SpeedsFromHeading(self, other);
    const double xsp = V(self, var::xsp);
    if (rule.facing && !Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
    if (!rule.viewGate || Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(-32), R(32)}))) MoveBySpeed(self);
}

}  // namespace gc
