// Text in its main colour over a shade to the right and below.
#include <cmath>

#include "HudCode.h"

using namespace gc;
using namespace game;

// Takes x, y, text, main colour and shade colour in that order and stores each in the caller's
// instance variables; the drawing below reads the values back from those variables, not from the
// raw arguments.
GAME_SCRIPT(drawShadedText) {
    (void)other;
    Trace trace("vnx_Script_drawShadedText");
    // The script always returns 0.
    result.SetReal(0);
    *I(self, var::drawx) = Arg(argc, argv, 0);
    *I(self, var::drawy) = Arg(argc, argv, 1);
    *I(self, var::drawText) = Arg(argc, argv, 2);
    *I(self, var::mainColor) = Arg(argc, argv, 3);
    *I(self, var::shadeColor) = Arg(argc, argv, 4);
    const double x = Real(*I(self, var::drawx)), y = Real(*I(self, var::drawy));
    const SValue text = *I(self, var::drawText);
    // The shade is drawn first at three one-pixel offsets (right, right-below, below), so the main
    // copy drawn last at (x, y) covers it; both colours are cut to whole numbers before being set.
    SetColour(self, std::trunc(Real(*I(self, var::shadeColor))));
    DrawText(self, x + 1, y, text);
    DrawText(self, x + 1, y + 1, text);
    DrawText(self, x, y + 1, text);
    SetColour(self, std::trunc(Real(*I(self, var::mainColor))));
    DrawText(self, x, y, text);
    return result;
}
