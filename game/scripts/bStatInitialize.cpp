// The gun tables at game start, with the first gun applied.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bStatInitialize) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_bStatInitialize");
    result.SetReal(0);
    Run(vnx_Script_bStatInitLevel1, self, other);
    GSet(var::pGunType, 0);
    Run(vnx_Script_bStatUpdate, self, other, {*G(var::pGunType), *G(var::pGunLevel)});
    return result;
}
