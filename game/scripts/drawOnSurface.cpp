// Draws the caller into the given surface at its view-relative position,
// whatever the view, the player or the low-spec option say.
#include "SurfaceTarget.h"
#include "ViewRect.h"

using namespace gc;

GAME_SCRIPT(drawOnSurface) {
    Trace trace("vnx_Script_drawOnSurface");
    result.SetReal(0);
    if (!TargetSurface(self, other, argc > 0 ? *argv[0] : R(-1))) return result;
    DrawSelfViewRelative(self, other, ViewGet(self, other, kViewX), ViewGet(self, other, kViewY));
    ResetTarget(self, other);
    return result;
}
