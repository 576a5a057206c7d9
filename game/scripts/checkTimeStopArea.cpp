// Whether time flows at the caller's place during a time stop: inside a time
// field, or outside the shaft's band.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(checkTimeStopArea) {
    (void)argc, (void)argv, (void)other;
    Trace trace("vnx_Script_checkTimeStopArea");
    const double x = XOf(self);
    const double width = B(self, builtin::room_width);
    const bool flows = Meets(self, x, YOf(self), object::parentTimeField) || Less(x, 160) || Greater(x, width - 160);
    result.SetReal(flows ? 1 : 0);
    return result;
}
