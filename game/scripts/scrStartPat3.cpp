// Limbo's start chunks.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat3) {
    Trace trace("vnx_Script_scrStartPat3");
    (void)other, (void)argc, (void)argv;
    // Limbo's set goes into partStart, the same variable that the other areas' start scripts fill.
    FillChunks(self, var::partStart, chunk::scrStartPat3);
    result.SetReal(0);
    return result;
}
