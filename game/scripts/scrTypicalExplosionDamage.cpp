// An explosion (self) meets an enemy (other): enemies that let bullets through
// or are immune to them, and dying ones, are left alone; any other is hit once
// through the explosion's hit memory.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalExplosionDamage) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrTypicalExplosionDamage");
    result.SetReal(0);
    if (!other) return result;
    if (T(other, var::bulletThrough) || T(other, var::bulletImmune)) return result;
    if (!Greater(V(other, var::ehp), 0)) return result;
    const double x = XOf(self), y = YOf(self);
    Set(self, var::hitIgnore, 0);
    if (T(self, var::bConsistent)) Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (!T(self, var::bConsistent)) {
        if (T(self, var::bExplode)) Create(self, x, y, object::bulletExplosion1);
        DestroySelf(self, other);
    }
    if (!Same(V(self, var::hitIgnore), 0)) return result;
    Set(other, var::hit, 1);
    *I(other, var::hitDir) = *I(self, var::bDir);
    Run(vnx_Script_scrDamageEnemy, self, other, {*I(self, var::bdmg)});
    PlaySound(self, sound::sfxBhitGeneral, 90, 0, 1);
    Run(vnx_Script_scrBulletImpact, self, other);
    SpawnEffect(self, x, y, R(sprite::sprFxImpactSplosion), 0.4, V(self, var::bDir), 0);
    return result;
}
