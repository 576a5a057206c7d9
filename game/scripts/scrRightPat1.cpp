// The cavern's side rooms beside the shaft.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRightPat1) {
    Trace trace("vnx_Script_scrRightPat1");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partRight, chunk::scrRightPat1);
    result.SetReal(0);
    return result;
}
