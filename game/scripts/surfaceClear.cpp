// Clears the surface to transparent black when it exists.
#include "SurfaceTarget.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(surfaceClear) {
    Trace trace("vnx_Script_surfaceClear");
    result.SetReal(0);
    if (!TargetSurface(self, other, argc > 0 ? *argv[0] : R(-1))) return result;
    Call(self, other, func::draw_clear_alpha, {R(0), R(0)});
    ResetTarget(self, other);
    return result;
}
