// A self-moving instance shows its exact position (xx, yy) rounded to whole pixels.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(roundPosition) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_roundPosition");
    result.SetReal(0);
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, Call(self, other, func::round, {*I(self, var::yy)}));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, Call(self, other, func::round, {*I(self, var::xx)}));
    return result;
}
