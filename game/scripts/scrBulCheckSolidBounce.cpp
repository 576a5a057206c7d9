// The bouncing wall contact: no step-in; an ordinary wall reflects the bullet,
// which is aimed again on its next step, instead of stopping it.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBulCheckSolidBounce) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBulCheckSolidBounce");
    result.SetReal(0);
    const double x = XOf(self), y = YOf(self);
    const double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    const double wall = LineHit(self, x, y, x + xsp, y + ysp, object::subparentSolidWall);
    // A wall on the path counts only when no enemy is also on it; with both, the code skips to the
    // overlap test at the bullet's present spot.
    if (FoundId(wall) && !FoundId(LineHit(self, x, y, x + xsp, y + ysp, object::subparentEnemy))) {
        Set(self, var::thatWall, wall);
        CInstance* target = Inst(*I(self, var::thatWall));
        if (target && Same(ParentOf(self, target), object::subparentShootableWall)) {
            // A shootable wall at 0 HP neither takes damage nor ends the bullet, which flies on.
            if (Greater(V(target, var::wallHp), 0)) {
                Set(target, var::wallHp, V(target, var::wallHp) - V(self, var::bdmg));
                if (!T(self, var::bConsistent)) DestroySelf(self, other);
            }
        } else if (!T(self, var::bWave)) {
            SpawnEffect(self, x, y, *I(self, var::hitWallFx), 0.5, 0, 0);
            Run(vnx_Script_soundBullet, self, other, {*I(self, var::thatWall)});
            // bounceAngle reflects the bullet, and allSet 0 makes its next step aim again; the
            // bullet is neither destroyed nor moved here.
            Run(vnx_Script_bounceAngle, self, other);
            Set(self, var::allSet, 0);
        }
        if (T(self, var::bExplode) && !T(self, var::bWave)) Create(self, x, y, object::bulletExplosion1);
        return result;
    }
    // Reached only when the wall branch did not return.
    if (Meets(self, x, y, object::parentShootableThing)) {
        const double thing = PlaceHit(self, x, y, object::parentShootableThing);
        Set(self, var::thatThing, thing);
        CInstance* target = InstanceOf(R(thing));
        if (target && Greater(V(target, var::objHp), 0)) {
            Set(target, var::objHp, V(target, var::objHp) - V(self, var::bdmg));
            // Here the hit shows as a flash at the bullet, not as a hit flag on the target.
            Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
            if (!T(self, var::bConsistent)) DestroySelf(self, other);
        }
    }
    return result;
}
