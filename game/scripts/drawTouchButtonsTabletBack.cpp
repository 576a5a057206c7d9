// The tablet's touch buttons in the GUI layer, where the landscape buttons
// beside the play area show.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawTouchButtonsTabletBack) {
    Trace trace("vnx_Script_drawTouchButtonsTabletBack");
    (void)argc, (void)argv;
    result.SetReal(0);
    if (!GT(var::touchButtonShow)) return result;
    Player_DrawTouchButtons(self, other, V(self, var::leftButtonx), V(self, var::rightButtonx), V(self, var::upButtonx), true);
    return result;
}
