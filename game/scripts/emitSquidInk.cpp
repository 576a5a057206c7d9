// emitSquidInk(px, py, dir, speed): one ink blob moving off in a direction.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

// Takes x, y, direction and speed, and leaves the new blob's id in the caller's myInk.
GAME_SCRIPT(emitSquidInk) {
    (void)other;
    Trace trace("vnx_Script_emitSquidInk");
    result.SetReal(0);
    *I(self, var::posx) = Arg(argc, argv, 0);
    *I(self, var::posy) = Arg(argc, argv, 1);
    *I(self, var::inkdir) = Arg(argc, argv, 2);
    *I(self, var::inksp) = Arg(argc, argv, 3);
    SValue* ink = I(self, var::myInk);
    *ink = Create(self, V(self, var::posx), V(self, var::posy), object::squidInk);
    // The direction goes into the blob's built-in direction, but the speed goes into its own
    // movesp; both are skipped if no instance resolves.
    if (CInstance* blob = Inst(*ink)) {
        BuiltinSet(blob, builtin::direction, ARRAY_INDEX_NONE, *I(self, var::inkdir));
        *I(blob, var::movesp) = *I(self, var::inksp);
    }
    return result;
}
