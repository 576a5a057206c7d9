// A player bullet (self) meets an enemy (other): pass-through enemies are
// crossed, immune ones spend the bullet with a clink, dying ones are ignored;
// otherwise the bullet is spent (unless piercing, where the hit memory lets
// each enemy be hit once) and the enemy takes the hit.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalBulletDamage) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrTypicalBulletDamage");
    result.SetReal(0);
    if (!other) return result;
    const double x = XOf(self), y = YOf(self);
    if (T(other, var::bulletThrough)) return result;
    const double angle = Real(Call(self, other, func::point_direction, {R(x), R(y), R(XOf(other)), R(YOf(other))}));
    if (T(other, var::bulletImmune)) {
        SpawnEffect(self, x, y, R(sprite::sprFxImmuneSpark), 0.3, 0, 10000);
        PlaySound(self, int32_t(Real(Pick(self, {R(sound::sfxBhitInvincible1), R(sound::sfxBhitInvincible2)}))), 50, 0, 1);
        Set(other, var::hit, 1);
        *I(other, var::hitDir) = *I(self, var::bDir);
        Set(other, var::hitAngle, angle);
        DestroySelf(self, other);
        return result;
    }
    if (!Greater(V(other, var::ehp), 0)) return result;
    Set(self, var::hitIgnore, 0);
    if (T(self, var::bConsistent)) Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (!T(self, var::bConsistent)) {
        if (T(self, var::bExplode)) Create(self, x, y, object::bulletExplosion1);
        DestroySelf(self, other);
    }
    if (!Same(V(self, var::hitIgnore), 0)) return result;
    Set(other, var::hit, 1);
    *I(other, var::hitDir) = *I(self, var::bDir);
    Set(other, var::hitAngle, angle);
    Set(other, var::hitDmg, V(other, var::hitDmg) + V(self, var::bdmg));
    Run(vnx_Script_scrDamageEnemy, self, other, {*I(self, var::bdmg)});
    PlaySound(self, sound::sfxBhitGeneral, 90, 0, 1);
    Run(vnx_Script_scrBulletImpact, self, other);
    SpawnEffect(self, x, y, R(sprite::sprFxImpactSplosion), 0.4, V(self, var::bDir), 0);
    return result;
}
