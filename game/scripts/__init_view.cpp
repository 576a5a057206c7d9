// Kept for older code that set views up itself; nothing calls it.
#include "GameCode.h"

GAME_SCRIPT(__init_view) {
    (void)self, (void)other, (void)argc, (void)argv;
    gc::Trace trace("vnx_Script___init_view");
    result.SetReal(0);
    return result;
}
