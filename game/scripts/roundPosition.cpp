// y from yy, then x from xx, each rounded to the nearest whole number.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(roundPosition) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_roundPosition");
    result.SetReal(0);
    BSet(self, builtin::y, Round(V(self, var::yy)));
    BSet(self, builtin::x, Round(V(self, var::xx)));
    return result;
}
