// White text outlined in black, for the Japanese texts.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextJp) {
    (void)other;
    Trace trace("vnx_Script_scrDrawBorderTextJp");
    result.SetReal(0);
    OutlinedText(self, argc, argv, kBlack, kWhite);
    return result;
}
