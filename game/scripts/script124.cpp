// An empty script of the game's set: no arguments, result 0, no effect.
#include "GameCode.h"

using namespace gc;

GAME_SCRIPT(script124) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_script124");
    result.SetReal(0);
    return result;
}
