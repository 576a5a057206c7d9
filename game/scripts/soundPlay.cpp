// Plays a sound straight away: the cut flag stops the sound's earlier voices
// first; the game volume and the water pitch apply.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay) {
    Trace trace("vnx_Script_soundPlay");
    result.SetReal(0);
    *I(self, var::sfxIndex) = Arg(argc, argv, 0);
    *I(self, var::soundPriority) = Arg(argc, argv, 1);
    *I(self, var::loop) = Arg(argc, argv, 2);
    *I(self, var::cutPrv) = Arg(argc, argv, 3);
    const SValue sound = *I(self, var::sfxIndex);
    if (Truth(*I(self, var::cutPrv)) && AudioPlaying(self, sound)) AudioStop(self, sound);
    StartVoice(self);
    const SValue voice = *I(self, var::sndsnd);
    Call(self, other, func::audio_sound_pitch, {voice, R(Truth(*G(var::gInWater)) ? 0.55 : 1)});
    result = voice;
    return result;
}
