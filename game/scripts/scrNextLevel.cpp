// Moves the run to its next level (argument 0 or below) or to level 1 of the
// given area, and enters the level room.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrNextLevel) {
    Trace trace("vnx_Script_scrNextLevel");
    result.SetReal(0);
    const SValue target = argc > 0 ? *argv[0] : R(0);
    SValue* area = G(var::area);
    SValue* level = G(var::level);
    level->SetReal(Real(*level) + 1);
    if (Equal(*area, R(0))) area->SetReal(1);
    if (Real(*level) > 3) {
        area->SetReal(Real(*area) + 1);
        level->SetReal(1);
    }
    if (Real(target) > 0) {
        *area = target;
        level->SetReal(1);
    }
    Call(self, other, func::room_goto, {R(room::rmMain)});
    // Past the last area (only reachable by a stray call) the last area's tile
    // stays in use rather than reading past the table.
    SValue* tiles = G(var::levelTile);
    const SValue count = Call(self, other, func::array_length_1d, {*tiles});
    int32_t index = area->ToInt32();
    if (index >= count.ToInt32()) index = count.ToInt32() - 1;
    if (index < 0) index = 0;
    *G(var::wallTile) = At(tiles, index);
    return result;
}
