// Kept empty: enemies show no damage number.
#include "GameCode.h"

using namespace gc;

GAME_SCRIPT(scrDmgCalcFxEnemy) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDmgCalcFxEnemy");
    result.SetReal(0);
    return result;
}
