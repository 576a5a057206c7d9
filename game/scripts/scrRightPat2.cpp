// The catacombs' side rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPat2) {
    Trace trace("vnx_Script_scrRightPat2");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partRight, chunk::scrRightPat2);
    result.SetReal(0);
    return result;
}
