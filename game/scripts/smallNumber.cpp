// A count in the small digit sprites, its first digit centred on x.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(smallNumber) {
    (void)other;
    Trace trace("vnx_Script_smallNumber");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    // digits is the index of the last digit, so the loop draws digits+1 frames 6 pixels apart; a
    // result of 2 places frames at x, x+6 and x+12.
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DrawSprite(self, sprite::sprNumbers, At(I(self, var::numb), k), x + 6 * k, y);
    }
    return result;
}
