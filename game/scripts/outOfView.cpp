// scrOutofview with the caller's own margins: both measured from view 0's top.
#include "Function/Function_Game.h"
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(outOfView) {
    Trace trace("vnx_Script_outOfView");
    result.SetReal(0);
    const double above = argc > 0 ? Real(*argv[0]) : 0;
    const double below = argc > 1 ? Real(*argv[1]) : 0;
    const double y = Real(BuiltinGet(self, builtin::y));
    // The instance stays while y lies from the view top minus above to the view top plus below:
    // with the top at 1000, above 16 and below 300, y from 984 to 1300 keeps it.
    if (!Less(y, ViewGet(self, other, kViewY) - above) && !Greater(y, ViewGet(self, other, kViewY) + below)) return result;
    // Outside those bounds it is destroyed only in rmMain; in other rooms nothing happens.
    if (Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) instance_destroy_native(self, other, 0, nullptr);
    return result;
}
