// Hard limbo's left side rooms (kept; the assembly reads none).
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrLeftPatLimboHard) {
    Trace trace("vnx_Script_scrLeftPatLimboHard");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partLeft, chunk::scrLeftPatLimboHard);
    result.SetReal(0);
    return result;
}
