// The hit points and their maximum around a slash in the large digit
// sprites, each cell shaded right and below; the slash cell at (x - 4, y - 5).
#include "SpriteDigits.h"

using namespace gc;
using namespace game;

namespace {

// Puts frame `shade` at three one-pixel offsets to the right and below, then frame `frame` of the
// same sprite at (x, y) on top.
void ShadedCell(CInstance* self, double sprite, double frame, double shade, double x, double y) {
    DrawSprite(self, sprite, shade, x + 1, y);
    DrawSprite(self, sprite, shade, x + 1, y + 1);
    DrawSprite(self, sprite, shade, x, y + 1);
    DrawSprite(self, sprite, frame, x, y);
}

// Draws cells k = 0 up to and including the instance's digits value, each 8 pixels right of the
// last. Each cell shows the digit from DigitAt offset into the white frames, over the same digit
// offset into the black frames.
void Number(CInstance* self, double left, double y) {
    const int digits = I(self, var::digits)->ToInt32();
    SValue* i = I(self, var::i);
    for (int k = 0; k <= digits; ++k) {
        i->SetReal(k);
        const double d = DigitAt(self, k);
        ShadedCell(self, sprite::sprSpriteNumber, d + kWhiteDigits, d + kBlackDigits, left + 8 * k, y);
    }
}

}  // namespace

GAME_SCRIPT(drawSpriteHP) {
    (void)other;
    Trace trace("vnx_Script_drawSpriteHP");
    result.SetReal(0);
    // The slash cell sits 4 pixels left of and 5 above the given point, and both numbers are
    // placed relative to it.
    I(self, var::smalx)->SetReal(Real(Arg(argc, argv, 0)) - 4);
    I(self, var::smaly)->SetReal(Real(Arg(argc, argv, 1)) - 5);
    *I(self, var::smalnumb) = Arg(argc, argv, 2);
    const double x = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    const int hpDigits = SplitDigits(self, R(ShownHp()), var::HPstleng);
    SValue* hpx = I(self, var::HPx);
    // Right-aligns the HP so that it ends one pixel before the slash: with x = 100 and hpDigits =
    // 2, hpx = 100 - 24 - 1 = 75, giving cells at 75, 83 and 91.
    hpx->SetReal(x - 8 * (hpDigits + 1) - 1);
    Number(self, Real(*hpx), y);
    // The slash uses frame 0 over shade frame 2.
    ShadedCell(self, sprite::sprSpriteSlash, 0, 2, x, y);
    // Number reads the digits through DigitAt, so the maximum can be split only after the HP cells
    // are drawn; this call's return value is not used.
    SplitDigits(self, *G(var::playerHpMax), var::HPmaxstlegn);
    SValue* maxx = I(self, var::HPmaxx);
    // The maximum starts 9 pixels right of the slash cell.
    maxx->SetReal(x + 9);
    Number(self, Real(*maxx), y);
    return result;
}
