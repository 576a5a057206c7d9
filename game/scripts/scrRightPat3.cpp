// Limbo's side rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPat3) {
    Trace trace("vnx_Script_scrRightPat3");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partRight, chunk::scrRightPat3);
    result.SetReal(0);
    return result;
}
