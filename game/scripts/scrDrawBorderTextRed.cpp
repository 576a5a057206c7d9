// Red text outlined in black.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextRed) {
    (void)other;
    Trace trace("vnx_Script_scrDrawBorderTextRed");
    result.SetReal(0);
    // Same call as the other border scripts: black outline first, red text colour second.
    OutlinedText(self, argc, argv, kBlack, kRedColour);
    return result;
}
