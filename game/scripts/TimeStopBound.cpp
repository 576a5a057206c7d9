// 0 while the player's time stop freezes the caller (time stopped and the
// caller outside every area where it runs on), else 1.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(TimeStopBound) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_TimeStopBound");
    const bool frozen = GT(var::pTimeStop) && !Truth(Run(vnx_Script_checkTimeStopArea, self, other));
    result.SetReal(frozen ? 0 : 1);
    return result;
}
