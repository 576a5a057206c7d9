// The phone and tablet merge: the touch buttons and the first system game
// controller (device 1) into the flags the game reads.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrControlInputMobile) {
    Trace trace("vnx_Script_scrControlInputMobile");
    (void)argc, (void)argv;
    result.SetReal(0);
    Set(self, var::iosGamepad, 1);
    Player_ReadGamepad(self, other, 1);
    GSet(var::dUp, GT(var::dTouchUp) || GT(var::padUp));
    GSet(var::dUpHeld, GT(var::dTouchUpHeld) || GT(var::padUpHeld));
    GSet(var::dUpRel, GT(var::dTouchUpRel) || GT(var::padUpRel));
    GSet(var::dLeft, GT(var::dTouchLeft) || GT(var::padLeft));
    GSet(var::dLeftPressed, GT(var::dTouchLeftPressed) || T(self, var::padLeftPressed));
    GSet(var::dRight, GT(var::dTouchRight) || GT(var::padRight));
    GSet(var::dRightPressed, GT(var::dTouchRightPressed) || T(self, var::padRightPressed));
    GSet(var::anyInput, GT(var::dUp) || GT(var::dLeftPressed) || GT(var::dRightPressed));
    for (int32_t slot : {var::vkLeftPressed, var::vkRightPressed, var::vkUpPressed, var::vkUpReleased}) Set(self, slot, 0);
    return result;
}
