// A number in the large digit sprites centred on the cell at x, each digit a
// pixel lower than the one before, white on a red extrusion outlined in black.
#include "SpriteDigits.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawSpriteAmmoNumber) {
    (void)other;
    Trace trace("vnx_Script_drawSpriteAmmoNumber");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    SValue* left = I(self, var::numberx);
    left->SetReal(Real(*I(self, var::smalx)) - 4 * digits);
    const double x0 = Real(*left), y0 = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        const double X = x0 + 8 * k, Y = y0 + k;
        const double outline[12][2] = {{X - 1, Y}, {X, Y - 1}, {X + 1, Y},     {X, Y + 1},     {X - 1, Y + 1}, {X, Y},
                                       {X + 1, Y + 1}, {X, Y + 2}, {X, Y}, {X + 1, Y - 1}, {X + 2, Y},     {X + 1, Y + 1}};
        for (const auto& p : outline) DigitCell(self, k, kBlackDigits, p[0], p[1]);
        DigitCell(self, k, kRedDigits, X, Y + 1);
        DigitCell(self, k, kRedDigits, X + 1, Y);
    }
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DigitCell(self, k, kWhiteDigits, x0 + 8 * k, y0 + k);
    }
    return result;
}
