// The aquifer's first level opens with one tall splash into the water.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat4Splash) {
    Trace trace("vnx_Script_scrStartPat4Splash");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partStart, chunk::scrStartPat4Splash);
    result.SetReal(0);
    return result;
}
