// Hard limbo's end chunk: a long funnel to the level exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPatLimboHard) {
    Trace trace("vnx_Script_scrEndPatLimboHard");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partEnd, chunk::scrEndPatLimboHard);
    result.SetReal(0);
    return result;
}
