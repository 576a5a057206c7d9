// A number in the large digit sprites ending at x, white with red upper-left
// and black lower-right edges; cell tops at y - 5.
#include "SpriteDigits.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawSpriteGemNumber) {
    (void)other;
    Trace trace("vnx_Script_drawSpriteGemNumber");
    result.SetReal(0);
    I(self, var::smalx)->SetReal(Real(Arg(argc, argv, 0)) - 0);
    I(self, var::smaly)->SetReal(Real(Arg(argc, argv, 1)) - 5);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    SValue* smalx = I(self, var::smalx);
    smalx->SetReal(Real(*smalx) - 8 * (digits + 1));
    const double x = Real(*smalx), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        const double cx = x + 8 * k;
        DigitCell(self, k, kRedDigits, cx - 1, y);
        DigitCell(self, k, kRedDigits, cx, y - 1);
        DigitCell(self, k, kBlackDigits, cx + 1, y);
        DigitCell(self, k, kBlackDigits, cx, y + 1);
    }
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DigitCell(self, k, kWhiteDigits, x + 8 * k, y);
    }
    return result;
}
