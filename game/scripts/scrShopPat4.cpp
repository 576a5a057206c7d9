// The aquifer's shop rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPat4) {
    Trace trace("vnx_Script_scrShopPat4");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partShopR, chunk::scrShopPat4);
    result.SetReal(0);
    return result;
}
