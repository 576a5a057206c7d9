// After the boss: empty rows, for good.
// Only the main chunks are replaced; the rest of the level's sets stay.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBossPat5) {
    Trace trace("vnx_Script_scrBossPat5");
    (void)other, (void)argc, (void)argv;
    I(self, var::extraColumn)->SetReal(2);
    FillChunks(self, var::partMain, chunk::scrBossPat5);
    result.SetReal(0);
    return result;
}
