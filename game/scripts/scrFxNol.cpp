// A one-shot effect at the caller: it plays its sprite once and goes.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrFxNol) {
    Trace trace("vnx_Script_scrFxNol");
    result.SetReal(0);
    SValue* myFx = I(self, var::myFx);
    *myFx = Run(vnx_Script_instance_create, self, other,
                {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::parentNoloopFx)});
    CInstance* fx = Instance_IdMap.Find(myFx->ToInt32());
    if (!fx) return result;
    BuiltinSet(fx, builtin::sprite_index, ARRAY_INDEX_NONE, argc > 0 ? *argv[0] : R(0));
    BuiltinSet(fx, builtin::image_speed, ARRAY_INDEX_NONE, argc > 1 ? *argv[1] : R(0));
    return result;
}
