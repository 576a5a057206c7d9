// An oxygen pickup: the gain, capped at 100, restarts the player's oxygen tick
// and breath and lights the gain highlight.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(gainOxygen) {
    Trace trace("vnx_Script_gainOxygen");
    result.SetReal(0);
    const double amount = argc > 0 ? Real(*argv[0]) : 0;
    const double oxygen = GV(var::oxygen) + amount;
    GSet(var::oxygen, oxygen > 100 ? 100 : oxygen);
    With(self, other, object::objPlayer_n, [](CInstance* p) {
        SetAlarm(p, 9, 30);
        SetAlarm(p, 8, 5);
        Set(p, var::oxyGetStun, 7);
    });
    return result;
}
