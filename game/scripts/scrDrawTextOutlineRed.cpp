// Black text outlined in red.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawTextOutlineRed) {
    (void)other;
    Trace trace("vnx_Script_scrDrawTextOutlineRed");
    result.SetReal(0);
    // OutlinedText reads this call's own arguments; red is passed as the outline colour and black
    // as the fill.
    OutlinedText(self, argc, argv, kRedColour, kBlack);
    return result;
}
