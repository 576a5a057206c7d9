// A number in the large digit sprites with a one-pixel drop shadow, its first
// cell at (x, y).
#include "SpriteDigits.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawSpriteNumber) {
    (void)other;
    Trace trace("vnx_Script_drawSpriteNumber");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DigitCell(self, k, kBlackDigits, x + 8 * k + 1, y + 1);
    }
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DigitCell(self, k, kWhiteDigits, x + 8 * k, y);
    }
    return result;
}
