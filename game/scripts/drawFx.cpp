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
    if (!Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) return result;
    if (!TargetSurface(self, other, *G(var::surfaceFx))) return result;
    DrawSelfViewRelative(self, other, ViewGet(self, other, kViewX), ViewGet(self, other, kViewY));
    ResetTarget(self, other);
    return result;
}
