// The pit of the ending: solid rows round the cat and the level's exit.
// Only the main chunks are replaced; the rest of the level's sets stay.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBossPatPit) {
    Trace trace("vnx_Script_scrBossPatPit");
    (void)other, (void)argc, (void)argv;
    I(self, var::extraColumn)->SetReal(2);
    FillChunks(self, var::partMain, chunk::scrBossPatPit);
    result.SetReal(0);
    return result;
}
