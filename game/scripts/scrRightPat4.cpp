// The aquifer's side rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPat4) {
    Trace trace("vnx_Script_scrRightPat4");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partRight, chunk::scrRightPat4);
    result.SetReal(0);
    return result;
}
