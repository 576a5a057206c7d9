// The cavern's end chunks, each closing in the funnel of the level exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPat1) {
    Trace trace("vnx_Script_scrEndPat1");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partEnd, chunk::scrEndPat1);
    result.SetReal(0);
    return result;
}
