// Hard limbo's side rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPatLimboHard) {
    Trace trace("vnx_Script_scrRightPatLimboHard");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partRight, chunk::scrRightPatLimboHard);
    result.SetReal(0);
    return result;
}
