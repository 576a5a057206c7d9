// White text outlined in black.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextBlack) {
    (void)other;
    Trace trace("vnx_Script_scrDrawBorderTextBlack");
    result.SetReal(0);
    // Same arguments as scrDrawBorderText, with the outline and text colours swapped.
    OutlinedText(self, argc, argv, kBlack, kWhite);
    return result;
}
