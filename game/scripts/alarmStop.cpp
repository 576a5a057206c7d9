// Holds the caller's running alarms 0 to n while it is frozen.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(alarmStop) {
    Trace trace("vnx_Script_alarmStop");
    result.SetReal(0);
    if (TimeFlows(self, other)) return result;
    const double last = std::min(Real(Arg(argc, argv, 0)), 11.0);
    for (int32_t n = 0; n <= last; ++n) {
        const double left = Real(BuiltinGet(self, builtin::alarm, n));
        if (Greater(left, 0)) SetAlarm(self, n, left + 1);
    }
    return result;
}
