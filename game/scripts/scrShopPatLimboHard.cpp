// Hard limbo's shop rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPatLimboHard) {
    Trace trace("vnx_Script_scrShopPatLimboHard");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partShopR, chunk::scrShopPatLimboHard);
    result.SetReal(0);
    return result;
}
