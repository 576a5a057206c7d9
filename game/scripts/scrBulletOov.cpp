// Removes a bullet more than 32 pixels below the view or 100 above it.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBulletOov) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBulletOov");
    result.SetReal(0);
    const double vy = ViewGet(self, other, kViewY), vh = ViewGet(self, other, kViewHeight);
    if (Greater(YOf(self), vy + vh + 32)) DestroySelf(self, other);
    if (Less(YOf(self), vy - 100)) DestroySelf(self, other);
    return result;
}
