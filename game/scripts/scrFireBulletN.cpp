// A single bullet of the current gun at a point and direction, without the
// boots' alternation or the gun's pattern.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrFireBulletN) {
    Trace trace("vnx_Script_scrFireBulletN");
    result.SetReal(0);
    *I(self, var::emitx) = Arg(argc, argv, 0);
    *I(self, var::emity) = Arg(argc, argv, 1);
    *I(self, var::emitdir) = Arg(argc, argv, 2);
    SpawnEffect(self, XOf(self), YOf(self) + 12, *G(var::pBulMuzzle), 0.5, V(self, var::emitdir), -60000);
    SValue* myBullet = I(self, var::myBullet);
    *myBullet = Create(self, V(self, var::emitx), V(self, var::emity), Real_TruncToInt32(GV(var::pBulObject)));
    SetOn(*myBullet, var::bDir, *I(self, var::emitdir));
    (void)other;
    return result;
}
