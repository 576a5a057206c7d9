// A new player bullet takes the current gun's bullet stats.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bulPropertyCheck) {
    (void)argc, (void)argv, (void)other;
    Trace trace("vnx_Script_bulPropertyCheck");
    result.SetReal(0);
    // These are the current-gun globals that bStatUpdate fills, so a gun must be applied before
    // any bullet is created; pierce goes into bConsistent and accuracy into bdirRand.
    BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, *G(var::pBulSprite));
    *I(self, var::bdmg) = *G(var::pBulDamage);
    *I(self, var::bSpeed) = *G(var::pBulSpeed);
    *I(self, var::bConsistent) = *G(var::pBulPierce);
    *I(self, var::bWave) = *G(var::pBulWave);
    *I(self, var::bExplode) = *G(var::pBulExplode);
    *I(self, var::mFlash) = *G(var::pBulMuzzle);
    *I(self, var::bdirRand) = *G(var::pBulAccuracy);
    return result;
}
