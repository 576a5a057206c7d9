// Experience level up to 5 by the table; one level back below the previous
// entry. Nothing in the game calls it.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerLevel) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPlayerLevel");
    result.SetReal(0);
    SValue* level = G(var::playerLevel);
    SValue* table = G(var::nextLevel);
    const double exp = Real(*G(var::playerExp));
    if (Real(*level) < 5 && exp > Real(At(table, level->ToInt32()))) level->SetReal(Real(*level) + 1);
    if (exp < Real(At(table, level->ToInt32() - 1))) level->SetReal(Real(*level) - 1);
    return result;
}
