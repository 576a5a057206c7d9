// The HUD state that outlives a frame, kept on the controller: the charge
// meter's column frames, the jiggles, the gem-streak bar and the oxygen blink.
// Runs once, when the controller is made.
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawHudInitStuff) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDrawHudInitStuff");
    result.SetReal(0);
    for (int32_t slot : {var::gemhighFrame, var::oxygenBlink, var::hudAmmoJiggle, var::meterJiggle}) I(self, slot)->SetReal(0);
    SValue* frameMax = I(self, var::chargeFrameMax);
    frameMax->SetReal(Real(Call(self, nullptr, func::sprite_get_number, {R(sprite::sprHudBigCharge)})) - 1);
    const bool tall = Truth(*G(var::disp4x3));
    I(self, var::meterLengthMax)->SetReal(tall ? 184 : 123);
    *I(self, var::meterLength) = *I(self, var::meterLengthMax);
    I(self, var::cbl)->SetReal(1);
    SValue* frames = I(self, var::chargeFrame);
    SValue* i = I(self, var::i);
    for (int k = 0; k <= 184; ++k) {
        i->SetReal(k);
        SetAt(frames, k, *frameMax);
    }
    i->SetReal(185);
    if (tall) {
        const int length = int(Real(*I(self, var::meterLength)));
        for (int k = 0; k <= length; ++k) {
            i->SetReal(k);
            SetAt(frames, k, R(3));
        }
        i->SetReal(length + 1);
    }
    I(self, var::gemStreakShow)->SetReal(1);
    for (int32_t slot : {var::gemStreakAscend, var::time, var::gemLine, var::gemLineActual}) I(self, slot)->SetReal(0);
    return result;
}
