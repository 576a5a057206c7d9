// Places a damage area: scrDamageBox(x, y, damage, life, sprite, xscale); the
// box hurts the player on contact and removes itself when its life is over.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDamageBox) {
    Trace trace("vnx_Script_scrDamageBox");
    result.SetReal(0);
    *I(self, var::dmgx) = Arg(argc, argv, 0);
    *I(self, var::dmgy) = Arg(argc, argv, 1);
    SValue* box = I(self, var::myDmgBox);
    *box = Run(vnx_Script_instance_create, self, other, {*I(self, var::dmgx), *I(self, var::dmgy), R(object::objDamageBox)});
    if (CInstance* made = Inst(*box)) {
        *I(made, var::boxDmg) = Arg(argc, argv, 2);
        BuiltinSet(made, builtin::alarm, 0, Arg(argc, argv, 3));
        BuiltinSet(made, builtin::sprite_index, ARRAY_INDEX_NONE, Arg(argc, argv, 4));
        BuiltinSet(made, builtin::image_xscale, ARRAY_INDEX_NONE, Arg(argc, argv, 5));
    }
    return result;
}
