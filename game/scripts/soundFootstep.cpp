// One footstep, by the material underfoot; quieter in the shaft than on the
// surface, at a pit or in stopped time.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundFootstep) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_soundFootstep");
    result.SetReal(0);
    CInstance* solid = FindGround(self);
    if (!solid) return result;
    const int row = MaterialRow(solid);
    I(self, var::sfxIndex)->SetReal(row);
    SValue* footstep = I(self, var::footstepsnd);
    footstep->SetReal(-1);
    const SValue pick = PickMaterialSound(self, var::sfxFs, row);
    *footstep = Run(vnx_Script_soundPlayOL, self, other, {pick, R(60), R(0), R(1), SValue::String("footsteps")});
    const SValue voice = *I(self, var::sndsnd);
    SValue* gain = I(self, var::sndgain);
    *gain = Call(self, other, func::audio_sound_get_gain, {voice});
    const bool quiet = !Truth(*G(var::pTimeStop)) && !Truth(Run(vnx_Script_groundRoom, self, other)) && !Truth(*I(self, var::atPit));
    gain->SetReal(Real(*gain) * (quiet ? 0.7 : 1));
    Call(self, other, func::audio_sound_gain, {voice, *gain, R(0)});
    return result;
}
