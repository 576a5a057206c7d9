// Whether time flows for the caller: always outside a time stop, and inside one
// within a time field or beside the shaft (within 160 pixels of a room side).
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(TimeStopBound) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_TimeStopBound");
    const double x = Real(BuiltinGet(self, builtin::x));
    const double y = Real(BuiltinGet(self, builtin::y));
    const bool flows = !Truth(*G(var::pTimeStop)) ||
                       Truth(Call(self, other, func::place_meeting, {R(x), R(y), R(object::parentTimeField)})) || Less(x, 160) ||
                       Greater(x, Real(BuiltinGet(self, builtin::room_width)) - 160);
    result.SetReal(flows ? 1 : 0);
    return result;
}
