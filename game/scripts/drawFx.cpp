// An effect draws into the effect surface (which the shade surface later cuts
// around lit instances), or straight into the room while the player is dead or
// in low-spec mode; outside the view it draws nothing.
#include "SurfaceTarget.h"
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawFx) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_drawFx");
    result.SetReal(0);
    if (Truth(*G(var::death)) || Truth(*G(var::lowSpec))) {
        Call(self, other, func::draw_self);
        return result;
    }
    // One reading of the view serves the test and the drawing (the surface
    // target moves the runner's default camera, never view 0's).
    ViewRect view(self, other);
    if (!InView(self, view, R(0), R(0), R(0))) return result;
    if (!TargetSurface(self, other, *G(var::surfaceFx))) return result;
    DrawSelfViewRelative(self, other, view.X(), view.Y());
    ResetTarget(self, other);
    return result;
}
