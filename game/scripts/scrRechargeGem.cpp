// GEM POWERED: a gem (self) adds half its value, rounded, in shots, never
// beyond the capacity; nothing with the gun full. No meter jiggle, the
// jetpack untouched.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrSShake);

GAME_SCRIPT(scrRechargeGem) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrRechargeGem");
    result.SetReal(0);
    SValue* shots = G(var::stammo);
    if (Real(*shots) >= Real(*G(var::ammo))) return result;
    const SValue half = Call(self, other, func::round, {R(Real(*I(self, var::getAmount)) / 2)});
    shots->SetReal(Real(*shots) + Real(half));
    if (Real(*shots) > Real(*G(var::ammo))) *shots = *G(var::ammo);
    Run(vnx_Script_scrEffectSpawn, self, other,
        {*G(var::plx), *G(var::ply), R(sprite::sprFxAmmoCharge), R(1), R(0), R(-50000)});
    Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGunRecharge), R(90), R(0), R(1)});
    Run(vnx_Script_scrSShake, self, other, {R(1), R(2)});
    return result;
}
