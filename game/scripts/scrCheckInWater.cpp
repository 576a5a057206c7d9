// Entering and leaving water: the flags, the breath bubbles, the splash at the
// surface and the braking of a dive; the controller's cue alarm so a level
// whose first contact is water still gets its opening cue.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

double SplashOffset(CInstance* self) {
    return Real(Call(self, self, func::choose, {R(-2), R(-1), R(0), R(1), R(2)}));
}

}  // namespace

GAME_SCRIPT(scrCheckInWater) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrCheckInWater");
    result.SetReal(0);
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    if (Meets(self, xx, yy, object::parentWater)) {
        if (GT(var::gInWater)) return result;
        With(self, other, object::objControlerN, [](CInstance* c) { SetAlarm(c, 2, 90); });
        Set(self, var::breath, -15);
        SetAlarm(self, 8, 1);
        Set(self, var::inWater, 1);
        GSet(var::gInWater, 1);
        double sp = 0;
        Set(self, var::sp, sp);
        while (Meets(self, xx, yy - sp, object::parentWater)) Set(self, var::sp, ++sp);
        for (int i = 0; i < 24; ++i) Create(self, xx + SplashOffset(self), yy - sp, object::fxSplash);
        PlaySoundOL(self, R(sound::sfxAquiferSplash), 85, 0, 1, "waterThings");
        if (V(self, var::ysp) > 0.5) Set(self, var::ysp, 0.5);
        return result;
    }
    if (Same(GV(var::gInWater), 1)) {
        for (int i = 0; i < 24; ++i) {
            const SValue splash = Create(self, xx + SplashOffset(self), yy, object::fxSplash);
            SetOn(splash, var::ysp, Call(self, other, func::random, {R(3)}));
        }
        if (!GT(var::death)) PlaySoundOL(self, R(sound::sndSplash), 85, 0, 1, "waterThings");
        Set(self, var::inWater, 0);
    }
    GSet(var::gInWater, 0);
    return result;
}
