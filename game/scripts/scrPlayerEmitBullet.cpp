// The bullets of one emission in the current gun's pattern (one, a fan, or a
// row of parallel bullets), from alternating boots, each handed its direction.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

namespace {

// Creates one pBulObject instance and sets its bDir. myBullet is overwritten on each call, so
// after the script it names the last bullet created.
void Emit(CInstance* self, double x, double y, double direction) {
    SValue* myBullet = I(self, var::myBullet);
    *myBullet = Create(self, x, y, int32_t(Real_TruncToInt32(GV(var::pBulObject))));
    SetOn(*myBullet, var::bDir, R(direction));
}

}  // namespace

GAME_SCRIPT(scrPlayerEmitBullet) {
    Trace trace("vnx_Script_scrPlayerEmitBullet");
    result.SetReal(0);
    const double leg = V(self, var::shootLeg);
    // The x offset alternates between boots because shootLeg flips sign on each call: with -1 the
    // shots start at x-1, x+1, x-1; with 0 they all start at x.
    Set(self, var::emitx, Real(Arg(argc, argv, 0)) + leg);
    *I(self, var::emity) = Arg(argc, argv, 1);
    *I(self, var::emitdir) = Arg(argc, argv, 2);
    Set(self, var::shootLeg, -leg);
    const double ex = V(self, var::emitx), ey = V(self, var::emity), dir = V(self, var::emitdir);
    SpawnEffect(self, ex, YOf(self) + 12, *G(var::pBulMuzzle), 0.5, dir, -60000);
    Emit(self, ex, ey, dir);
    const double pattern = GV(var::pBulSpType), step = GV(var::pBulSp2);
    // Pattern 1 adds pairs at dir ± step·k, and pattern 2 adds pairs shifted ± step·k in x and 2
    // up, for k from 1 to pBulSp1. With pBulSp1 2 this gives five bullets.
    if (Same(pattern, 1) || Same(pattern, 2)) {
        for (Set(self, var::i, 1); AtLeast(GV(var::pBulSp1), V(self, var::i)); Set(self, var::i, V(self, var::i) + 1)) {
            const double k = V(self, var::i);
            if (Same(pattern, 1)) {
                Emit(self, ex, ey, dir + step * k);
                Emit(self, ex, ey, dir - step * k);
            } else {
                Emit(self, ex + step * k, ey - 2, dir);
                Emit(self, ex - step * k, ey - 2, dir);
            }
        }
    }
    return result;
}
