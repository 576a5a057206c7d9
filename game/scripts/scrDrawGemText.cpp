// White gem text: outlined in red while time is stopped, else with a two-step
// red shadow.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawGemText) {
    (void)other;
    Trace trace("vnx_Script_scrDrawGemText");
    result.SetReal(0);
    if (Truth(*G(var::pTimeStop))) {
        OutlinedText(self, argc, argv, kRedColour, kWhite);
        return result;
    }
    *I(self, var::sx) = Arg(argc, argv, 0);
    *I(self, var::sy) = Arg(argc, argv, 1);
    *I(self, var::txt) = Str(self, Arg(argc, argv, 2));
    const double x = Real(*I(self, var::sx)), y = Real(*I(self, var::sy));
    const SValue text = *I(self, var::txt);
    SetColour(self, kRedColour);
    DrawText(self, x + 1, y + 1, text);
    DrawText(self, x + 2, y + 2, text);
    SetColour(self, kWhite);
    DrawText(self, x, y, text);
    return result;
}
