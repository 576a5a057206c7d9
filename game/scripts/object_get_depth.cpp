// An object's depth from the game's depth table (every object's own depth
// field is 0); anything that names no object gives 0.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(object_get_depth) {
    Trace trace("vnx_Script_object_get_depth");
    result.SetReal(0);
    const SValue object = argc > 0 ? *argv[0] : SValue();
    SValue* table = G(var::__objectID2Depth);
    const SValue length = CallInPlace(self, other, func::array_length_1d, {table});
    double depth = 0;
    if (Value_Compare(object, R(0), 0, g_CompareEpsilon) >= 0 && Value_Compare(object, length, 0, g_CompareEpsilon) < 0)
        depth = Real(At(table, object.ToInt32()));
    result.SetReal(depth);
    return result;
}
