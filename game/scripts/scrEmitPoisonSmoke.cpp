// Kept for its callers; makes nothing.
#include "GameCode.h"

using namespace gc;

GAME_SCRIPT(scrEmitPoisonSmoke) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrEmitPoisonSmoke");
    result.SetReal(0);
    return result;
}
