// What the game's sound scripts share: the voice set-up after a start (the
// game volume on its gain, the water pitch) and the plain audio calls.
#pragma once
#include "GameCode.h"

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(soundPlayOL);
GAME_SCRIPT(bgmDuck);

namespace gc {

inline bool AudioPlaying(CInstance* self, const SValue& id) {
    return Truth(Call(self, nullptr, game::func::audio_is_playing, {id}));
}
inline void AudioStop(CInstance* self, const SValue& id) { Call(self, nullptr, game::func::audio_stop_sound, {id}); }

// sndsnd := a new voice of sfxIndex; sndgain := its gain times the game volume,
// applied at once.
inline void StartVoice(CInstance* self) {
    using namespace game;
    SValue* sndsnd = I(self, var::sndsnd);
    *sndsnd = Call(self, nullptr, func::audio_play_sound, {*I(self, var::sfxIndex), *I(self, var::soundPriority), *I(self, var::loop)});
    SValue* sndgain = I(self, var::sndgain);
    *sndgain = Call(self, nullptr, func::audio_sound_get_gain, {*sndsnd});
    sndgain->SetReal(Real(*sndgain) * Real(*G(var::gameVolume)));
    Call(self, nullptr, func::audio_sound_gain, {*sndsnd, *sndgain, R(0)});
}

}  // namespace gc
