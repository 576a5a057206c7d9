// The aquifer's start chunks of its later levels.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat4) {
    Trace trace("vnx_Script_scrStartPat4");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partStart, chunk::scrStartPat4);
    result.SetReal(0);
    return result;
}
