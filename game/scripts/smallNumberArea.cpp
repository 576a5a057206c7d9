// The area-level label (2-3) in the small digit sprites.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(smallNumberArea) {
    (void)other;
    Trace trace("vnx_Script_smallNumberArea");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    // Draws the area at x, frame 10 of the digit sprite at x+7, and the level at x+12; the area
    // and level values are used directly as frame indices.
    DrawSprite(self, sprite::sprNumbers, *G(var::area), x, y);
    DrawSprite(self, sprite::sprNumbers, 10, x + 7, y);
    DrawSprite(self, sprite::sprNumbers, *G(var::level), x + 12, y);
    return result;
}
