// The impact a bullet leaves on the enemy it hit, passed on to its corpse.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBulletImpact) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBulletImpact");
    result.SetReal(0);
    if (other) Set(other, var::takenImpact, V(self, var::bdmg) / 5);
    return result;
}
