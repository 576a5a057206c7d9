// The combo count centred on x, with one mark above it per milestone reached.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawComboNumber) {
    (void)other;
    Trace trace("vnx_Script_drawComboNumber");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const int digits = SplitDigits(self, *I(self, var::smalnumb));
    SValue* adjx = I(self, var::adjx);
    adjx->SetReal(0);
    // With two or more digits the row shifts left by 3 pixels per extra digit to centre the
    // 6-pixel digits: a combo of 123 gives digits 2, a shift of -6 and digits at x-6, x and x+6.
    if (digits + 1 >= 2) adjx->SetReal(-digits * 3.0);
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        DrawSprite(self, sprite::sprComboNumber, At(I(self, var::numb), k), x + Real(*adjx) + 6 * k, y);
    }
    const double combo = Real(*G(var::comboCount));
    SValue* milestones = G(var::comboMilestone);
    // A milestone counts as reached when the combo is not below entry n of comboMilestone.
    const auto reached = [&](int n) { return !Less(combo, Real(At(milestones, n))); };
    // The highest milestone is tested first, so only one row of marks is drawn: three marks at
    // x-6, x and x+6 for milestone 2.
    if (reached(2)) {
        DrawSprite(self, sprite::sprComboNumber, 11, x - 6, y - 6);
        DrawSprite(self, sprite::sprComboNumber, 12, x, y - 6);
        DrawSprite(self, sprite::sprComboNumber, 13, x + 6, y - 6);
    } else if (reached(1)) {
        // For milestone 1, two marks sit 3 pixels to either side of x, 6 pixels above the number.
        DrawSprite(self, sprite::sprComboNumber, 11, x - 3, y - 6);
        DrawSprite(self, sprite::sprComboNumber, 12, x + 3, y - 6);
    } else if (reached(0)) {
        // For milestone 0, a single mark is centred on x.
        DrawSprite(self, sprite::sprComboNumber, 11, x, y - 6);
    }
    return result;
}
