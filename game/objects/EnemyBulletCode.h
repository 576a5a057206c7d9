// What the enemies' directed bullets share: the defaults every member sets in
// its Create, the first-step aim from the shooter's direction and speed, the
// position drawn from the sub-pixel one, and the contact with the player.
#pragma once
#include "../scripts/WeaponCode.h"

namespace gc {

// The common defaults; the shooter replaces ebDir, ebSpeed, imageAngled and
// the sprite after creation, and the first Step reads them.
inline void EnemyBulletDefaults(CInstance* self, double speed, double imageAngled) {
    Set(self, game::var::ebDir, 45);
    Set(self, game::var::ebSpeed, speed);
    Set(self, game::var::ebDmg, 1);
    Set(self, game::var::imageAngled, imageAngled);
    Set(self, game::var::xsp, 0);
    Set(self, game::var::ysp, -1);
    Set(self, game::var::allSet, 0);
    Set(self, game::var::xx, XOf(self));
    Set(self, game::var::yy, YOf(self));
    Set(self, game::var::active, 1);
}

// The velocity from ebSpeed and ebDir.
inline void EnemyBulletVelocity(CInstance* self) {
    const double speed = V(self, game::var::ebSpeed), dir = V(self, game::var::ebDir);
    Set(self, game::var::xsp, LengthX(self, speed, dir));
    Set(self, game::var::ysp, LengthY(self, speed, dir));
}

inline void EnemyBulletAim(CInstance* self) {
    if (!Same(V(self, game::var::allSet), 0)) return;
    EnemyBulletVelocity(self);
    if (T(self, game::var::imageAngled)) BSet(self, game::builtin::image_angle, V(self, game::var::ebDir));
    Set(self, game::var::allSet, 1);
}

// The move by the velocity, then the speed's climb toward maxsp: a step moves
// at the speed from before its acceleration.
inline void EnemyBulletMoveAndAccelerate(CInstance* self) {
    Set(self, game::var::xx, V(self, game::var::xx) + V(self, game::var::xsp));
    Set(self, game::var::yy, V(self, game::var::yy) + V(self, game::var::ysp));
    const double maxsp = V(self, game::var::maxsp);
    if (Less(V(self, game::var::ebSpeed), maxsp)) Set(self, game::var::ebSpeed, V(self, game::var::ebSpeed) + V(self, game::var::accl));
    if (Greater(V(self, game::var::ebSpeed), maxsp)) Set(self, game::var::ebSpeed, maxsp);
}

inline void PlaceAtSubPixel(CInstance* self) {
    BSet(self, game::builtin::x, Round(V(self, game::var::xx)));
    BSet(self, game::builtin::y, Round(V(self, game::var::yy)));
}

// Strictly inside view 0 with the given margins (negative widens).
inline bool InView(CInstance* self, CInstance* other, double marginX, double marginTop, double marginBottom) {
    return Truth(Run(vnx_Script_scrInView, self, other, {R(marginX), R(marginTop), R(marginBottom)}));
}

inline void SmokePuff(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrFxNol, self, other, {R(game::sprite::sprFxSmokeball), R(0.3)});
}

// On the player: the hit (which the player's recovery time may swallow), a
// puff and the end of the bullet; also while time is stopped.
inline void EnemyBulletOnPlayer(CInstance* self, CInstance* other) {
    if (!T(self, game::var::active)) return;
    Run(vnx_Script_scrTypicalDamage, self, other, {*I(self, game::var::ebDmg), R(3), R(2)});
    SmokePuff(self, other);
    DestroySelf(self, other);
}

}  // namespace gc
