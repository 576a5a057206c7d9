// The marker above a thing the player can talk to: an idle blink of frames
// 0 and 1, and while the player stands at it ready to talk a pop-up through
// frames 2 to 5 that holds on frame 5.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrCheckThisSignStep) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrCheckThisSignStep");
    result.SetReal(0);
    SValue* sign = I(self, var::checkThis);
    double value = Real(*sign);
    const bool meets = Truth(Call(self, other, func::place_meeting,
                                  {*I(self, var::xx), *I(self, var::yy), R(object::objPlayer_n)}));
    if (meets && Truth(*G(var::interactable))) {
        if (Less(value, 2)) value = 2;
        if (!Greater(value, 5.1)) value += 0.3;
    } else {
        value += 0.1;
        if (Greater(value, 2)) value -= 2;
    }
    sign->SetReal(value);
    return result;
}
