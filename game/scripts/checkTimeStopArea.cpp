// 1 where time runs on during a time stop: inside a time field, or outside
// the shaft (left of x 160 or right of the room's width less 160).
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(checkTimeStopArea) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_checkTimeStopArea");
    const double x = X(self);
    const bool area = Meets(self, x, Y(self), object::parentTimeField) || Less(x, 160) ||
                      Greater(x, B(self, builtin::room_width) - 160);
    result.SetReal(area ? 1 : 0);
    return result;
}
