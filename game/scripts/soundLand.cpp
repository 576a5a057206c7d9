// The player's landing sound, by the material under it; none while the gun's
// recharge sound plays, nor for a dead or napping player.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundLand) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_soundLand");
    result.SetReal(0);
    CInstance* solid = FindGround(self);
    if (!solid || Truth(*G(var::death)) || Truth(*I(self, var::napping))) return result;
    const int row = MaterialRow(solid);
    I(self, var::sfxIndex)->SetReal(row);
    if (AudioPlaying(self, R(sound::sfxGunRecharge))) return result;
    const SValue pick = PickMaterialSound(self, var::sfxJl, row);
    Run(vnx_Script_soundPlayOL, self, other, {pick, R(60), R(0), R(1), SValue::String("footsteps")});
    return result;
}
