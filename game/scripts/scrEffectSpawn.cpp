// A one-shot effect anywhere, turned and at a depth of its own.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEffectSpawn) {
    Trace trace("vnx_Script_scrEffectSpawn");
    result.SetReal(0);
    // A missing argument reads as 0: a call with only x and y makes an effect with sprite 0, speed
    // 0, angle 0 and depth 0.
    auto arg = [&](int i) { return i < argc ? *argv[i] : R(0); };
    SValue* myFx = I(self, var::myFx);
    *myFx = Run(vnx_Script_instance_create, self, other, {arg(0), arg(1), R(object::parentNoloopFx)});
    CInstance* fx = Instance_IdMap.Find(myFx->ToInt32());
    // If the new id does not resolve to an instance, nothing is set, and the script still returns
    // 0.
    if (!fx) return result;
    BuiltinSet(fx, builtin::sprite_index, ARRAY_INDEX_NONE, arg(2));
    BuiltinSet(fx, builtin::image_speed, ARRAY_INDEX_NONE, arg(3));
    BuiltinSet(fx, builtin::image_angle, ARRAY_INDEX_NONE, arg(4));
    BuiltinSet(fx, builtin::depth, ARRAY_INDEX_NONE, arg(5));
    return result;
}
