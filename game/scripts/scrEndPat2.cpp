// The catacombs' end chunks, each closing in the funnel of the level exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPat2) {
    Trace trace("vnx_Script_scrEndPat2");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partEnd, chunk::scrEndPat2);
    result.SetReal(0);
    return result;
}
