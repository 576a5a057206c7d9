// The catacombs' left side rooms (kept; the assembly reads none).
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrLeftPat2) {
    Trace trace("vnx_Script_scrLeftPat2");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partLeft, chunk::scrLeftPat2);
    result.SetReal(0);
    return result;
}
