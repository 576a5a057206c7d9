// The final area's rooms left of the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrLeftPat6) {
    Trace trace("vnx_Script_scrLeftPat6");
    (void)other, (void)argc, (void)argv;
    FillChunksKeepingIndex(self, var::partLeft, chunk::scrLeftPat6);
    result.SetReal(0);
    return result;
}
