// alarmStop(n): while the caller is frozen, its running alarms 0 to n are
// raised by one so the step's countdown leaves them where they were.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(alarmStop) {
    Trace trace("vnx_Script_alarmStop");
    result.SetReal(0);
    const double n = Real(Arg(argc, argv, 0));
    if (!Frozen(self, other)) return result;
    SValue* i = I(self, var::i);
    // The alarm array has twelve entries: past them the counter jumps to where
    // the loop would leave it, n + 1.
    for (i->SetReal(0); !Greater(Real(*i), n); i->SetReal(Real(*i) + 1)) {
        const double k = Real(*i);
        if (k > 11) {
            i->SetReal(std::floor(n) + 1);
            break;
        }
        const int32_t alarm = int32_t(k);
        if (Greater(Alarm(self, alarm), 0)) SetAlarm(self, alarm, Alarm(self, alarm) + 1);
    }
    return result;
}
