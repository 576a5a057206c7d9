// Limbo's end chunk: a long funnel to the level exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPat3) {
    Trace trace("vnx_Script_scrEndPat3");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partEnd, chunk::scrEndPat3);
    result.SetReal(0);
    return result;
}
