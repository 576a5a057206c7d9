// The wall contact of a moving player bullet before it moves: at a wall on this
// step's path it steps in by tenths of its velocity, damages a shootable wall
// or stops at an ordinary one (wave bullets fly on), and may leave an
// explosion; with no wall on the path it hits a shootable thing it overlaps.
// An enemy on the path goes first: the bullet reaches it this step.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBulCheckSolid) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBulCheckSolid");
    result.SetReal(0);
    double x = XOf(self), y = YOf(self);
    const double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    const double wall = LineHit(self, x, y, x + xsp, y + ysp, object::subparentSolidWall);
    if (FoundId(wall) && !FoundId(LineHit(self, x, y, x + xsp, y + ysp, object::subparentEnemy))) {
        Set(self, var::thatWall, wall);
        Set(self, var::whileStop, 0);
        for (;;) {
            if (FoundId(PointHit(self, x, y, object::subparentSolidWall))) break;
            y += ysp / 10;
            x += xsp / 10;
            BSet(self, builtin::y, y);
            BSet(self, builtin::x, x);
            Set(self, var::whileStop, V(self, var::whileStop) + 1);
            if (Greater(V(self, var::whileStop), 100)) break;
        }
        CInstance* target = Inst(*I(self, var::thatWall));
        if (target && Same(ParentOf(self, target), object::subparentShootableWall)) {
            if (Greater(V(target, var::wallHp), 0)) {
                Set(target, var::wallHp, V(target, var::wallHp) - V(self, var::bdmg));
                Set(target, var::hit, 1);
                if (!T(self, var::bConsistent)) DestroySelf(self, other);
            }
        } else if (!T(self, var::bWave)) {
            SpawnEffect(self, x, y, *I(self, var::hitWallFx), 0.5, 0, 0);
            Run(vnx_Script_soundBullet, self, other, {*I(self, var::thatWall)});
            DestroySelf(self, other);
        }
        if (T(self, var::bExplode) && !T(self, var::bWave)) Create(self, x, y, object::bulletExplosion1);
        return result;
    }
    if (Meets(self, x, y, object::parentShootableThing)) {
        const double thing = PlaceHit(self, x, y, object::parentShootableThing);
        Set(self, var::thatThing, thing);
        CInstance* target = InstanceOf(R(thing));
        if (target && Greater(V(target, var::objHp), 0)) {
            Set(target, var::objHp, V(target, var::objHp) - V(self, var::bdmg));
            Set(target, var::hit, 1);
            if (T(target, var::hitEffect)) SpawnEffect(self, x, y, R(sprite::sprFxImpactSplosion), 0.4, V(self, var::bDir), 0);
            if (!T(self, var::bConsistent)) DestroySelf(self, other);
        }
    }
    return result;
}
