// The final area's room right of the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPat6) {
    Trace trace("vnx_Script_scrRightPat6");
    (void)other, (void)argc, (void)argv;
    FillChunksKeepingIndex(self, var::partRight, chunk::scrRightPat6);
    result.SetReal(0);
    return result;
}
