// The bullet-hit sounds by material.
#include "MaterialSound.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(initSfxBhit) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_initSfxBhit");
    result.SetReal(0);
    // There are five rows, in the same material order as the footstep and landing tables. The
    // first three rows here share the single general sound; rock and metal each have two.
    FillMaterialTable(self, var::sfxBhit,
                      {{sound::sfxBhitGeneral},
                       {sound::sfxBhitGeneral},
                       {sound::sfxBhitGeneral},
                       {sound::sfxBhitRock1, sound::sfxBhitRock2},
                       {sound::sfxBhitMetal1, sound::sfxBhitMetal2}});
    return result;
}
