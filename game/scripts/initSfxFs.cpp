// The footstep sounds by material.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(initSfxFs) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_initSfxFs");
    result.SetReal(0);
    // Each row lists the sounds for one material, in the order breakable, thin, foliage, rock,
    // metal. The first two rows have three sounds and the last three have four.
    FillMaterialTable(self, var::sfxFs,
                      {{sound::sfxFootstepBreakable1, sound::sfxFootstepBreakable2, sound::sfxFootstepBreakable3},
                       {sound::sfxFsThin1, sound::sfxFsThin2, sound::sfxFsThin3},
                       {sound::sfxFootstepFoliage1, sound::sfxFootstepFoliage2, sound::sfxFootstepFoliage3, sound::sfxFootstepFoliage4},
                       {sound::sfxFsRock1, sound::sfxFsRock2, sound::sfxFsRock3, sound::sfxFsRock4},
                       {sound::sfxFsMetal1, sound::sfxFsMetal2, sound::sfxFsMetal3, sound::sfxFsMetal4}});
    return result;
}
