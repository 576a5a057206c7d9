// One moving one-shot sprite, turned to its angle and moving along it.
#include "GameCode.h"

using namespace gc;
using namespace game;

// Takes x, y, sprite, image speed, angle and speed in that order.
GAME_SCRIPT(emitMovingFx) {
    (void)other;
    Trace trace("vnx_Script_emitMovingFx");
    result.SetReal(0);
    SValue* fxId = I(self, var::myFx);
    *fxId = Create(self, Real(Arg(argc, argv, 0)), Real(Arg(argc, argv, 1)), object::parentMovingFx);
    CInstance* fx = Inst(*fxId);
    // If the id resolves to no instance, only the id is kept and nothing else is set.
    if (!fx) return result;
    const SValue angle = Arg(argc, argv, 4), speed = Arg(argc, argv, 5);
    BuiltinSet(fx, builtin::sprite_index, ARRAY_INDEX_NONE, Arg(argc, argv, 2));
    BuiltinSet(fx, builtin::image_speed, ARRAY_INDEX_NONE, Arg(argc, argv, 3));
    // The same angle turns the sprite and, through lengthdir_x/y, splits the speed into xsp and
    // ysp: speed 4 at angle 90 gives xsp 0 and ysp -4.
    BuiltinSet(fx, builtin::image_angle, ARRAY_INDEX_NONE, angle);
    *I(fx, var::xsp) = Call(self, nullptr, func::lengthdir_x, {speed, angle});
    *I(fx, var::ysp) = Call(self, nullptr, func::lengthdir_y, {speed, angle});
    return result;
}
