// A style's starting statistics: hit points (6 for style 2, else 4), full,
// a charge capacity of 8, fully charged, and gun type 0 at the current gun
// level. Any other value changes nothing but the caller's selectedNum.
#include "GameCode.h"
#include "PlayStyle.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bStatUpdate);

GAME_SCRIPT(styleUpdate) {
    Trace trace("vnx_Script_styleUpdate");
    result.SetReal(0);
    const SValue style = Arg(argc, argv, 0);
    *I(self, var::selectedNum) = style;
    for (int32_t n = 0; n < kStyleCount; ++n) {
        if (!Equal(style, R(n))) continue;
        G(var::playerHpMax)->SetReal(n == 2 ? 6 : 4);
        *G(var::playerHp) = *G(var::playerHpMax);
        G(var::ammo)->SetReal(8);
        *G(var::stammo) = *G(var::ammo);
        G(var::pGunType)->SetReal(0);
        Run(vnx_Script_bStatUpdate, self, other, {*G(var::pGunType), *G(var::pGunLevel)});
        break;
    }
    return result;
}
