// The real-valued position from the instance's own, at rest.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrInitSpeed) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrInitSpeed");
    result.SetReal(0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    return result;
}
