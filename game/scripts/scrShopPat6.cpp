// The final area's shop slot: a single wall row, twice.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShopPat6) {
    Trace trace("vnx_Script_scrShopPat6");
    (void)other, (void)argc, (void)argv;
    FillChunksKeepingIndex(self, var::partShopR, chunk::scrShopPat6);
    result.SetReal(0);
    return result;
}
