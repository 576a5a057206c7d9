// The red damage number, 4 pixels above the player.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDmgCalcFxPlayer) {
    Trace trace("vnx_Script_scrDmgCalcFxPlayer");
    result.SetReal(0);
    // Arguments 0 and 1 are copied into the new number as dmgamt and enemydir; if creation gives
    // no instance, nothing is set and the script still returns 0.
    const SValue id = Run(vnx_Script_instance_create, self, other,
                          {*G(var::plx), R(Real(*G(var::ply)) - 4), R(object::objDmgCalcFxPlayer)});
    if (CInstance* number = Inst(id)) {
        *I(number, var::dmgamt) = Arg(argc, argv, 0);
        *I(number, var::enemydir) = Arg(argc, argv, 1);
    }
    return result;
}
