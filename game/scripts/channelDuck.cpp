// Halves the gunshot emitter's gain; channelDuckRegain brings it back.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(channelDuck) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_channelDuck");
    result.SetReal(0);
    Call(self, other, func::audio_emitter_gain, {*G(var::emitterGunshot), R(0.5)});
    return result;
}
