// The usual contact of an enemy (self) with the player (other): an enemy
// lying more than 2 pixels below the player's origin is stomped, any other
// contact hurts the player.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);

GAME_SCRIPT(typStompable) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_typStompable");
    result.SetReal(0);
    if (Greater(V(self, var::yy), GV(var::ply) + 2)) Run(vnx_Script_scrEnemyStomped, self, other);
    else Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    return result;
}
