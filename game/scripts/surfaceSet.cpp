// Makes the surface the drawing target when it exists, and records whether it did.
#include "SurfaceTarget.h"

using namespace gc;

GAME_SCRIPT(surfaceSet) {
    Trace trace("vnx_Script_surfaceSet");
    result.SetReal(0);
    SurfaceSetRecord().push_back(TargetSurface(self, other, argc > 0 ? *argv[0] : R(-1)));
    return result;
}
