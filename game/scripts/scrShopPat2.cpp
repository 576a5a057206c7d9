// The catacombs' shop rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPat2) {
    Trace trace("vnx_Script_scrShopPat2");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partShopR, chunk::scrShopPat2);
    result.SetReal(0);
    return result;
}
