// The jump-landing sounds by material.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(initSfxJl) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_initSfxJl");
    result.SetReal(0);
    // The rows are in the same material order as the footstep table. The thin row has only two
    // sounds, the breakable row three, and the others four each.
    FillMaterialTable(self, var::sfxJl,
                      {{sound::sfxJumpLandBreakable1, sound::sfxJumpLandBreakable2, sound::sfxJumpLandBreakable3},
                       {sound::sfxJlThin1, sound::sfxJlThin2},
                       {sound::sfxJumpLandFoliage1, sound::sfxJumpLandFoliage2, sound::sfxJumpLandFoliage3, sound::sfxJumpLandFoliage4},
                       {sound::sfxJumpLandRock1, sound::sfxJumpLandRock2, sound::sfxJumpLandRock3, sound::sfxJumpLandRock4},
                       {sound::sfxJlMetal1, sound::sfxJlMetal2, sound::sfxJlMetal3, sound::sfxJlMetal4}});
    return result;
}
