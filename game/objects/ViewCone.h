// The view-cone steering of the dodgers, the swarm, the linked bots and the
// bug: the heading turns a fixed rate toward a target point, snapping onto it
// once within one turn, and the speed grows to the cap only while the target
// lies inside the cone ahead; outside it bleeds off but never below 0.25.
#pragma once
#include "Homing.h"

namespace gc {

struct ViewConeRule {
    bool aim = true;     // compute the bearing to the target (else pldir is already set)
    bool speed = true;   // apply the speed rule (a charging dodger keeps its speed)
    bool walls = true;   // stop against walls (the swarm and the bug fly through them)
};

inline void ViewConeStep(CInstance* self, CInstance* other, double tx, double ty, const ViewConeRule& rule = {}) {
    using namespace game;
    if (rule.aim)
        Set(self, var::pldir,
            Real(Call(self, other, func::point_direction, {*I(self, var::xx), *I(self, var::yy), R(tx), R(ty)})));
    const double pldir = V(self, var::pldir);
    double enmdir = V(self, var::enmdir);
    double dirdif = enmdir - pldir;
    if (Greater(dirdif, 180)) dirdif -= 360;
    else if (Less(dirdif, -180)) dirdif += 360;
    Set(self, var::dirdif, dirdif);
    double enmsp = V(self, var::enmsp);
    if (rule.speed) {
        const double maxsp = V(self, var::maxsp);
        if (Less(std::fabs(dirdif), V(self, var::viewcone))) enmsp = Less(enmsp, maxsp) ? enmsp + V(self, var::accl) : maxsp;
        else enmsp = Greater(enmsp, 0.25) ? enmsp - V(self, var::dccl) : 0.25;
        Set(self, var::enmsp, enmsp);
    }
    const double rotsp = V(self, var::rotsp);
    if (Greater(dirdif, rotsp)) enmdir -= rotsp;
    else if (Less(dirdif, -rotsp)) enmdir += rotsp;
    else enmdir = pldir;
    Set(self, var::enmdir, enmdir);
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(enmsp), R(enmdir)})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(enmsp), R(enmdir)})));
    if (rule.walls) WallContact(self, other);
}

// The push apart from an overlapping enemy, on the heading enmdir: straight
// away from it, or anywhere when both position sums are equal.
inline void PushHeadingApart(CInstance* self, CInstance* other) {
    using namespace game;
    if (!other) return;
    const double sx = X(self), sy = Y(self), ox = X(other), oy = Y(other);
    if (!Same(sx + sy, ox + oy))
        Set(self, var::enmdir, Real(Call(self, other, func::point_direction, {R(ox), R(oy), R(sx), R(sy)})));
    else
        Set(self, var::enmdir, IRandom(self, 359));
}

}  // namespace gc
