// Stamps the light sprite for the caller into the shade surface, on even room
// coordinates; nothing in low-spec mode, outside the view or while the player
// has no control.
#include "SurfaceTarget.h"
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawShade) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_drawShade");
    result.SetReal(0);
    if (Truth(*G(var::lowSpec))) return result;
    // One reading of the view serves the test and the stamp: the surface target
    // moves the runner's default camera, never view 0's.
    ViewRect view(self, other);
    if (!InView(self, view, R(0), R(0), R(0)) || Truth(*G(var::noControl))) return result;
    if (!TargetSurface(self, other, *G(var::surfaceShade))) return result;
    const double x = EvenSnapped(self, other, Real(BuiltinGet(self, builtin::x)), view.X());
    const double y = EvenSnapped(self, other, Real(BuiltinGet(self, builtin::y)), view.Y());
    Call(self, other, func::draw_sprite, {R(sprite::sprLight), R(0), R(x), R(y)});
    ResetTarget(self, other);
    return result;
}
