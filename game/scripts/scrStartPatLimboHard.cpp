// Hard limbo's start chunks.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPatLimboHard) {
    Trace trace("vnx_Script_scrStartPatLimboHard");
    (void)other, (void)argc, (void)argv;
    // Hard limbo has its own set, separate from scrStartPat3's, but writes it into the same
    // partStart variable.
    FillChunks(self, var::partStart, chunk::scrStartPatLimboHard);
    result.SetReal(0);
    return result;
}
