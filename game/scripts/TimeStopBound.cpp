// 1 while time flows for the caller, 0 while the player's time stop holds it.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(TimeStopBound) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_TimeStopBound");
    const bool frozen = GT(var::pTimeStop) && !Truth(Run(vnx_Script_checkTimeStopArea, self, other));
    result.SetReal(frozen ? 0 : 1);
    return result;
}
