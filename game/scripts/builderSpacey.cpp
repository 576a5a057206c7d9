// A limbo legend without the grave accent's bubbles and without the gas enemy;
// the builder never calls it.
#include "LevelBuild.h"

using namespace gc;

GAME_SCRIPT(builderSpacey) {
    Trace trace("vnx_Script_builderSpacey");
    (void)other, (void)argc, (void)argv;
    LimboLegend(self, false, false);
    result.SetReal(0);
    return result;
}
