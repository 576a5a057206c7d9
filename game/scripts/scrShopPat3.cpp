// Limbo's shop rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPat3) {
    Trace trace("vnx_Script_scrShopPat3");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partShopR, chunk::scrShopPat3);
    result.SetReal(0);
    return result;
}
