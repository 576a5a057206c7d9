// The catacombs' start chunks.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat2) {
    Trace trace("vnx_Script_scrStartPat2");
    (void)other, (void)argc, (void)argv;
    // The script reports nothing back: its result is always 0, whatever FillChunks does with the
    // catacombs' set.
    FillChunks(self, var::partStart, chunk::scrStartPat2);
    result.SetReal(0);
    return result;
}
