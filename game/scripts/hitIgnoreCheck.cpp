// The hit memory: the first contact of a bullet with a target registers the
// target and lets the hit through; every later contact sets hitIgnore.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(hitIgnoreCheck) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_hitIgnoreCheck");
    result.SetReal(0);
    // The target is the colliding instance, the same id every caller passes.
    Set(self, var::checkTarget, other ? double(other->id) : kNoone);
    Set(self, var::hitIgnore, 0);
    SValue* memory = I(self, var::hitMem);
    const double target = V(self, var::checkTarget);
    if (Greater(V(self, var::hitMemCount), 0)) {
        for (Set(self, var::i, 0); Less(V(self, var::i), V(self, var::hitMemCount)); Set(self, var::i, V(self, var::i) + 1))
            if (Same(Real(At(memory, Real_TruncToInt32(V(self, var::i)))), target)) Set(self, var::hitIgnore, 1);
        if (T(self, var::hitIgnore)) return result;
    }
    SetAt(memory, Real_TruncToInt32(V(self, var::hitMemCount)), R(target));
    Set(self, var::hitMemCount, V(self, var::hitMemCount) + 1);
    return result;
}
