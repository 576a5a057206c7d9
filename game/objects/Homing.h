// The turn-cone homing of the flying enemies: each step the heading turns a
// fixed angle toward the player and the speed grows only while the player
// lies inside a cone around it; then the contact with walls.
#pragma once
#include "../scripts/EnemyCode.h"

GAME_SCRIPT(emitMovingFx);

namespace gc {

struct HomingRule {
    double jitter = 0;          // a random spread added to the bearing
    bool accelerateInView = false;
    bool jellyCap = false;      // the cap follows the heading (0.8 above 180, else 0.4)
    // A fixed target heading in place of the bearing to the player (the
    // rising and sinking clouds); with holdHeading the heading is set back to
    // it after the turn, so the enemy never leaves its line.
    bool fixedHeading = false;
    double heading = 0;
    bool holdHeading = false;
};

inline double Direction(CInstance* self) { return B(self, game::builtin::direction); }
inline void SetDirection(CInstance* self, double d) { BSet(self, game::builtin::direction, d); }

// The heading controller: playerDir := bearing; the heading turns toward it
// by rotatesp, the speed grows by acclamt only inside the cone up to maxsp,
// falls by dcclamt outside it while above 1 and by 0.2 above maxsp; then the
// velocity along the new heading.
inline void HeadingStep(CInstance* self, CInstance* other, const HomingRule& rule, double bearing) {
    using namespace game;
    if (rule.jitter > 0) bearing += RandomRange(self, -rule.jitter, rule.jitter);
    Set(self, var::playerDir, bearing);
    double dif = Direction(self) - bearing;
    if (Greater(dif, 180)) dif -= 360;
    else if (Less(dif, -180)) dif += 360;
    Set(self, var::directionDif, dif);
    double movesp = V(self, var::movesp);
    if (Less(std::fabs(dif), V(self, var::moyacone))) {
        if (Less(movesp, V(self, var::maxsp)) &&
            (!rule.accelerateInView || Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))))
            movesp += V(self, var::acclamt);
    } else if (Greater(movesp, 1)) {
        movesp -= V(self, var::dcclamt);
    }
    if (Greater(movesp, V(self, var::maxsp))) movesp -= 0.2;
    Set(self, var::movesp, movesp);
    if (Greater(dif, 0)) SetDirection(self, Direction(self) - V(self, var::rotatesp));
    else if (Less(dif, 0)) SetDirection(self, Direction(self) + V(self, var::rotatesp));
    if (rule.jellyCap) Set(self, var::maxsp, Greater(Direction(self), 180) ? 0.8 : 0.4);
    if (rule.fixedHeading && rule.holdHeading) SetDirection(self, rule.heading);
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(Direction(self))})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(Direction(self))})));
}

// Toward the rule's fixed heading, else toward (targetX, targetY): by default
// the point the enemies steer at.
inline void HomingStep(CInstance* self, CInstance* other, const HomingRule& rule, const SValue& targetX = *G(game::var::eplx),
                       const SValue& targetY = *G(game::var::eply)) {
    using namespace game;
    HeadingStep(self, other, rule,
                rule.fixedHeading ? rule.heading
                                  : Real(Call(self, other, func::point_direction,
                                              {R(V(self, var::xx)), R(V(self, var::yy)), targetX, targetY})));
}

// scrCheckCollisionWith(parentWall) and the blocked components zeroed;
// answers the contacts as (xcollision, ycollision).
struct Contact {
    double x, y;
};
inline Contact WallContact(CInstance* self, CInstance* other) {
    using namespace game;
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
    const Contact c{V(self, var::xcollision), V(self, var::ycollision)};
    if (!Same(c.x, 0)) Set(self, var::xsp, 0);
    if (!Same(c.y, 0)) Set(self, var::ysp, 0);
    return c;
}

// The heading mirrored off the walls met, the side wall first.
inline void MirrorOffWalls(CInstance* self, const Contact& c) {
    double d = Direction(self);
    if (Same(c.x, 1)) d = Greater(d, 180) ? d - 2 * (d - 270) : d + 2 * (90 - d);
    else if (Same(c.x, -1)) d = Greater(d, 180) ? d + 2 * (270 - d) : d - 2 * (d - 90);
    if (!Same(c.x, 0)) SetDirection(self, d);
    d = Direction(self);
    const bool leftHalf = Greater(d, 90) && !Greater(d, 270);
    if (Same(c.y, 1)) d = leftHalf ? d - 2 * (d - 180) : d + 2 * (360 - d);
    else if (Same(c.y, -1)) d = leftHalf ? d + 2 * (180 - d) : d - 2 * d;
    if (!Same(c.y, 0)) SetDirection(self, d);
}

inline void MoveBySpeed(CInstance* self) {
    using namespace game;
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
}

// Four red droplets bursting from the real-valued position.
inline void RedDroplets(CInstance* self, CInstance* other) {
    using namespace game;
    for (int k = 0; k < 4; ++k) {
        const double speed = RandomRange(self, 0.2, 0.3);
        const double direction = Random(self, 359);
        const double life = RandomRange(self, 1, 2);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(speed), R(direction), R(life)});
    }
}

// Push apart from an overlapping enemy: straight away from it, or anywhere
// when both position sums are equal.
inline void PushApart(CInstance* self, CInstance* other) {
    using namespace game;
    if (!other) return;
    const double sx = X(self), sy = Y(self), ox = X(other), oy = Y(other);
    if (!Same(sx + sy, ox + oy))
        SetDirection(self, Real(Call(self, other, func::point_direction, {R(ox), R(oy), R(sx), R(sy)})));
    else
        SetDirection(self, IRandom(self, 359));
}

}  // namespace gc
