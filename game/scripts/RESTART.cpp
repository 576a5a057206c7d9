// A new run from the surface.
#include "GameCode.h"

GAME_SCRIPT(RESTART) {
    (void)argc, (void)argv;
    gc::Trace trace("vnx_Script_RESTART");
    result.SetReal(0);
    gc::Run(vnx_Script_ResetPlayer, self, other);
    gc::Run(vnx_Script_BackToSurface, self, other);
    return result;
}
