// The final area's end chunks: walled drops onto the exit.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEndPat6) {
    Trace trace("vnx_Script_scrEndPat6");
    (void)other, (void)argc, (void)argv;
    FillChunksKeepingIndex(self, var::partEnd, chunk::scrEndPat6);
    result.SetReal(0);
    return result;
}
