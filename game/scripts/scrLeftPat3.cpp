// Limbo's left side rooms (kept; the assembly reads none).
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrLeftPat3) {
    Trace trace("vnx_Script_scrLeftPat3");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partLeft, chunk::scrLeftPat3);
    result.SetReal(0);
    return result;
}
