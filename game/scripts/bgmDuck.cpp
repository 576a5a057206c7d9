// Ducks the music under a loud sound: its gain drops to the amount at once
// and fades back to 1 over the duration (ms). No duck starts while the music
// is still below full gain, nor in the final area.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bgmDuck) {
    Trace trace("vnx_Script_bgmDuck");
    result.SetReal(0);
    *I(self, var::duckDuration) = Arg(argc, argv, 0);
    *I(self, var::duckAmt) = Arg(argc, argv, 1);
    if (Equal(*G(var::area), R(5))) return result;
    const SValue music = *G(var::bgm);
    if (!AudioPlaying(self, music)) return result;
    if (!Equal(Call(self, other, func::audio_sound_get_gain, {music}), R(1))) return result;
    Call(self, other, func::audio_sound_gain, {music, *I(self, var::duckAmt), R(0)});
    Call(self, other, func::audio_sound_gain, {music, R(1), *I(self, var::duckDuration)});
    return result;
}
