// The aquifer's fillers, laid between its main chunks without counting.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrAquiferFiller) {
    Trace trace("vnx_Script_scrAquiferFiller");
    (void)other, (void)argc, (void)argv;
    FillChunks(self, var::partFiller, chunk::scrAquiferFiller);
    result.SetReal(0);
    return result;
}
