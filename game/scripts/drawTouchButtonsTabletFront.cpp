// The tablet's touch buttons on the button surface.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawTouchButtonsTabletFront) {
    Trace trace("vnx_Script_drawTouchButtonsTabletFront");
    (void)argc, (void)argv;
    result.SetReal(0);
    // While the buttons are hidden the script returns before touching the surface.
    if (!GT(var::touchButtonShow)) return result;
    // The surface set and reset bracket the one draw call, and the flags are cut to whole frame
    // numbers (the last argument is true).
    Run(vnx_Script_surfaceSet, self, other, {*G(var::surfaceButton)});
    Player_DrawTouchButtons(self, other, V(self, var::leftButtonx), V(self, var::rightButtonx), V(self, var::upButtonx), true);
    Run(vnx_Script_surfaceReset, self, other);
    return result;
}
