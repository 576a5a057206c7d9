// The input flags' first values at start-up.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrControlInit) {
    Trace trace("vnx_Script_scrControlInit");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    // Every listed global flag, pauseInput and anyInput included, starts at 0; analogPressed lives
    // on the instance, so it is set on self.
    for (int32_t slot : {var::dLeft, var::padCancel, var::dTouchLeft, var::dTouchLeftPressed, var::dTouchRight, var::dTouchRightPressed,
                         var::dTouchUp, var::dTouchUpRel, var::dTouchUpHeld, var::pauseInput, var::anyInput})
        GSet(slot, 0);
    Set(self, var::analogPressed, 0);
    return result;
}
