// The cavern's shop rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPat1) {
    Trace trace("vnx_Script_scrShopPat1");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partShopR, chunk::scrShopPat1);
    result.SetReal(0);
    return result;
}
