// The aquifer's end chunks, each closing in the funnel of the level exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPat4) {
    Trace trace("vnx_Script_scrEndPat4");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partEnd, chunk::scrEndPat4);
    result.SetReal(0);
    return result;
}
