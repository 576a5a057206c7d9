// A variant of the light stamp that nothing calls: it cuts the light straight
// out of the effect and button surfaces, without the no-control test.
#include "SurfaceTarget.h"
#include "ViewRect.h"

GAME_SCRIPT(draw_set_blend_mode);

using namespace gc;
using namespace game;

GAME_SCRIPT(script126) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_script126");
    result.SetReal(0);
    if (!Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)})) || Truth(*G(var::lowSpec))) return result;
    for (int32_t slot : {var::surfaceFx, var::surfaceButton}) {
        if (!TargetSurface(self, other, *G(slot))) continue;
        Run(vnx_Script_draw_set_blend_mode, self, other, {R(3)});
        const double x = EvenSnapped(self, other, Real(BuiltinGet(self, builtin::x)), ViewGet(self, other, kViewX));
        const double y = EvenSnapped(self, other, Real(BuiltinGet(self, builtin::y)), ViewGet(self, other, kViewY));
        Call(self, other, func::draw_sprite, {R(sprite::sprLight), R(0), R(x), R(y)});
        Run(vnx_Script_draw_set_blend_mode, self, other, {R(0)});
        ResetTarget(self, other);
    }
    return result;
}
