// Reports a trophy (0 to 22) as earned. This platform keeps no trophies, so
// the report has no effect; the game calls it at every qualifying moment.
#include "GameCode.h"

using namespace gc;

GAME_SCRIPT(steamAchGet) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_steamAchGet");
    result.SetReal(0);
    return result;
}
