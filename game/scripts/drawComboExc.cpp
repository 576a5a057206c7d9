// The combo count followed by the word COMBO, at the end of a combo.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawComboExc) {
    (void)other;
    Trace trace("vnx_Script_drawComboExc");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    // SplitDigits fills numb with the digits and returns the highest digit index, so the loop runs
    // from 0 up to and including digits.
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    SValue* adjx = I(self, var::adjx);
    adjx->SetReal(-18);
    // The left shift is -18 for one digit and -21 for 10 or more, however many digits there are.
    if (!Less(Real(*I(self, var::smalnumb)), 10)) adjx->SetReal(-21);
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DrawSprite(self, sprite::sprComboNumber, At(I(self, var::numb), k), x + Real(*adjx) + 6 * k, y);
    }
    // The word goes one 6-pixel slot past the last digit, so a combo of 12 draws digits at x-21
    // and x-15 and the word at x-9.
    DrawSprite(self, sprite::sprComboExc, 0, x + Real(*adjx) + 6 * (digits + 1), y);
    return result;
}
