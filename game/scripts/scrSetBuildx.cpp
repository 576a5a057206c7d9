// The x of the builder's current cell column; a mirrored chunk takes the
// column's mirror image about the middle of the 480-pixel play room.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrSetBuildx) {
    Trace trace("vnx_Script_scrSetBuildx");
    (void)other, (void)argc, (void)argv;
    const double t = Real(*I(self, var::t));
    if (Truth(*I(self, var::reverseBuild))) I(self, var::buildx)->SetReal(160 + (160 - 16 * t));
    else I(self, var::buildx)->SetReal(160 + 16 * t);
    result.SetReal(0);
    return result;
}
