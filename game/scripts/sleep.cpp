// The hit-stop: holds the whole game (no step, input or drawing) for the given
// milliseconds by reading the microsecond timer until it has passed the end.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(sleep) {
    Trace trace("vnx_Script_sleep");
    result.SetReal(0);
    const double end = Real(Call(self, other, func::get_timer)) + Real(Arg(argc, argv, 0)) * 1000;
    while (Real(Call(self, other, func::get_timer)) < end) {
    }
    return result;
}
