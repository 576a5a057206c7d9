// White text over a red copy one pixel lower.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawStText) {
    (void)other;
    Trace trace("vnx_Script_scrDrawStText");
    result.SetReal(0);
    *I(self, var::sx) = Arg(argc, argv, 0);
    *I(self, var::sy) = Arg(argc, argv, 1);
    *I(self, var::txt) = Str(self, Arg(argc, argv, 2));
    // The arguments go through the sx, sy and txt variables, so those keep the last call's values;
    // txt is first turned into a string.
    const double x = Real(*I(self, var::sx)), y = Real(*I(self, var::sy));
    const SValue text = *I(self, var::txt);
    // Red is drawn first, so the white copy covers it and leaves a one-pixel red edge below.
    SetColour(self, kRedColour);
    DrawText(self, x, y + 1, text);
    SetColour(self, kWhite);
    DrawText(self, x, y, text);
    return result;
}
