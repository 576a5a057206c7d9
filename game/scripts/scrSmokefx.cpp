// A burst of smoke puffs around a point; each puff keeps its own direction.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrSmokefx) {
    (void)other;
    Trace trace("vnx_Script_scrSmokefx");
    result.SetReal(0);
    const int pieces = BurstCount(self, argc, argv);
    for (int k = 0; k < pieces; ++k) {
        const double x = Real(*I(self, var::smx)) + SmallOffset(self);
        const double y = Real(*I(self, var::smy)) + SmallOffset(self);
        Create(self, x, y, object::fxSmoke);
    }
    return result;
}
