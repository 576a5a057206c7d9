// Faces the direction of motion once the horizontal speed is above 0.2.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(xscaleXsp) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_xscaleXsp");
    result.SetReal(0);
    const double xsp = V(self, var::xsp);
    if (!Same(xsp, 0) && Greater(std::fabs(xsp) - 0.2, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
    return result;
}
