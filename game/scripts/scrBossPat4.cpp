// The arena of floating debris and shards.
// Only the main chunks are replaced; the rest of the level's sets stay.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBossPat4) {
    Trace trace("vnx_Script_scrBossPat4");
    (void)other, (void)argc, (void)argv;
    I(self, var::extraColumn)->SetReal(2);
    FillChunks(self, var::partMain, chunk::scrBossPat4);
    result.SetReal(0);
    return result;
}
