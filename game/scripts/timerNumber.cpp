// The run timer as minutes, seconds and hundredths in the small digit
// sprites, ending at x: mm.ss.hh.
#include <cmath>

#include "HudCode.h"

using namespace gc;
using namespace game;

namespace {

constexpr double kTimerFull = 360000;  // steps in 100 minutes

// One two-place field ending at smalx.
void Field(CInstance* self, double value) {
    SValue* numb = I(self, var::numb);
    I(self, var::smalnumb)->SetReal(value);
    I(self, var::digits)->SetReal(1);
    if (value < 10) {
        I(self, var::stleng)->SetReal(1);
        SetAt(numb, 0, R(0));
        SetAt(numb, 1, R(value));
    } else {
        // Two places only: a field of 100 or more shows its last two digits.
        SplitDigits(self, R(value));
        const int n = I(self, var::stleng)->ToInt32();
        if (n > 2) {
            SetAt(numb, 0, At(numb, n - 2));
            SetAt(numb, 1, At(numb, n - 1));
        }
        I(self, var::digits)->SetReal(1);
    }
    const double smalx = Real(*I(self, var::smalx)), y = Real(*I(self, var::smaly));
    SValue* i = I(self, var::i);
    for (int k = 0; k <= 1; ++k) {
        i->SetReal(k);
        SValue* drawx = I(self, var::drawx);
        drawx->SetReal(smalx - 6 + 6 * k);
        DrawSprite(self, sprite::sprNumbers, At(numb, k), Real(*drawx), y);
    }
}

void Dot(CInstance* self) {
    SValue* smalx = I(self, var::smalx);
    smalx->SetReal(Real(*smalx) - 18);
    DrawSprite(self, sprite::sprNumbers, 11, Real(*smalx) + 6, Real(*I(self, var::smaly)));
}

}  // namespace

GAME_SCRIPT(timerNumber) {
    (void)other;
    Trace trace("vnx_Script_timerNumber");
    result.SetReal(0);
    *I(self, var::smalx) = Arg(argc, argv, 0);
    *I(self, var::smaly) = Arg(argc, argv, 1);
    const double time = Real(*G(var::gameTime));
    const double whole = std::floor(time / 60);
    I(self, var::gameTimeInt)->SetReal(whole);
    double minutes = 0, seconds = whole;
    if (!Less(time, 3600)) {
        minutes = std::floor(whole / 60);
        seconds = std::floor(whole - 60 * minutes);
    }
    double hundredths = std::floor((time / 60 - whole) * 100);
    // The minutes have two places: from 100 minutes on the timer holds at its
    // largest reading instead of wrapping to 00.
    if (!Less(time, kTimerFull)) minutes = 99, seconds = 59, hundredths = 99;
    I(self, var::gameTimeMin)->SetReal(minutes);
    I(self, var::gameTimeSec)->SetReal(seconds);
    I(self, var::gameTimeDec)->SetReal(hundredths);
    Field(self, hundredths);
    Dot(self);
    Field(self, seconds);
    Dot(self);
    Field(self, minutes);
    return result;
}
