// The first arena of the final boss: the shaft lined with spike traps; it
// allows one more gun module.
// Only the main chunks are replaced; the rest of the level's sets stay.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBossPat2) {
    Trace trace("vnx_Script_scrBossPat2");
    (void)other, (void)argc, (void)argv;
    I(self, var::extraColumn)->SetReal(2);
    I(self, var::bossItemSpawn)->SetReal(0);
    FillChunks(self, var::partMain, chunk::scrBossPat2);
    result.SetReal(0);
    return result;
}
