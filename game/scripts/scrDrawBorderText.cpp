// Black text outlined in white.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderText) {
    (void)other;
    Trace trace("vnx_Script_scrDrawBorderText");
    result.SetReal(0);
    // OutlinedText takes the outline colour first and the text colour second.
    OutlinedText(self, argc, argv, kWhite, kBlack);
    return result;
}
