// Once a step: the gunshot emitter's gain climbs back by 0.1 up to 1.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(channelDuckRegain) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_channelDuckRegain");
    result.SetReal(0);
    SValue* gain = I(self, var::emitterGain);
    *gain = Call(self, other, func::audio_emitter_get_gain, {*G(var::emitterGunshot)});
    if (Less(Real(*gain), 1)) {
        gain->SetReal(Real(*gain) + 0.1);
        if (Greater(Real(*gain), 1)) gain->SetReal(1);
    }
    Call(self, other, func::audio_emitter_gain, {*G(var::emitterGunshot), *gain});
    return result;
}
