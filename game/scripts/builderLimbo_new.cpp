// A limbo legend without the grave accent's bubbles; the builder never calls it.
#include "LevelBuild.h"

using namespace gc;

GAME_SCRIPT(builderLimbo_new) {
    Trace trace("vnx_Script_builderLimbo_new");
    (void)other, (void)argc, (void)argv;
    LimboLegend(self, false, true);
    result.SetReal(0);
    return result;
}
