// The final area's start: a side room (the shop, or with the secret flag a
// quiet room with a tomato), a funnel of boxes, a long drop and the chamber
// of the final boss. One chunk, chosen by the secret flag.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat6) {
    Trace trace("vnx_Script_scrStartPat6");
    (void)other, (void)argc, (void)argv;
    const game::chunk::Set& all = chunk::scrStartPat6;
    const int32_t pick = Truth(*G(var::easter)) && all.count > 1 ? 1 : 0;
    const game::chunk::Set one{all.texts + pick, 1};
    FillChunksKeepingIndex(self, var::partStart, one);
    result.SetReal(0);
    return result;
}
