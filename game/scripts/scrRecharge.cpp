// Refills the gun to its capacity with a flash, a sound, a small shake and a
// jiggle of the meter, only when it was not full; the jetpack's fuel is
// refilled always. The argument is accepted and not used.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrSShake);

GAME_SCRIPT(scrRecharge) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrRecharge");
    result.SetReal(0);
    if (Real(*G(var::stammo)) < Real(*G(var::ammo))) {
        trace.Line(2);
        *G(var::stammo) = *G(var::ammo);
        Run(vnx_Script_scrEffectSpawn, self, other,
            {*G(var::plx), *G(var::ply), R(sprite::sprFxAmmoCharge), R(1), R(0), R(-50000)});
        if (CInstance* flash = Inst(*I(self, var::myFx))) {
            BuiltinSet(flash, builtin::image_xscale, ARRAY_INDEX_NONE, R(0.75));
            BuiltinSet(flash, builtin::image_yscale, ARRAY_INDEX_NONE, R(0.75));
        }
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGunRecharge), R(90), R(0), R(1)});
        Run(vnx_Script_scrSShake, self, other, {R(1), R(2)});
        With(self, other, object::objControlerN, [](CInstance* controller) { I(controller, var::meterJiggle)->SetReal(4); });
    }
    With(self, other, object::objPlayer_n, [](CInstance* player) { I(player, var::jetFrame)->SetReal(0); });
    return result;
}
