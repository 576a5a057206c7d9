// An empty script nothing calls.
#include "GameCode.h"

GAME_SCRIPT(script125) {
    (void)self, (void)other, (void)argc, (void)argv;
    gc::Trace trace("vnx_Script_script125");
    result.SetReal(0);
    return result;
}
