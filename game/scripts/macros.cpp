// An empty script kept by the game.
#include "GameCode.h"

GAME_SCRIPT(macros) {
    (void)self, (void)other, (void)argc, (void)argv;
    gc::Trace trace("vnx_Script_macros");
    result.SetReal(0);
    return result;
}
