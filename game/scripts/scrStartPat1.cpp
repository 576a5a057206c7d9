// The cavern's start chunks.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat1) {
    Trace trace("vnx_Script_scrStartPat1");
    (void)other, (void)argc, (void)argv;
    // Same call as the other areas' start scripts, except the final area's, which uses
    // FillChunksKeepingIndex instead.
    FillChunks(self, var::partStart, chunk::scrStartPat1);
    result.SetReal(0);
    return result;
}
