// One smoke puff with a given direction and start speed.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(emitSmoke) {
    (void)other;
    Trace trace("vnx_Script_emitSmoke");
    result.SetReal(0);
    SValue* smoke = I(self, var::mySmoke);
    *smoke = Create(self, Real(Arg(argc, argv, 0)), Real(Arg(argc, argv, 1)), object::fxSmoke);
    if (CInstance* puff = Inst(*smoke)) {
        *I(puff, var::smokedir) = Arg(argc, argv, 2);
        *I(puff, var::smokesp) = Arg(argc, argv, 3);
    }
    return result;
}
