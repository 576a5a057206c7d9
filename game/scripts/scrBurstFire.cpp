// One follow-up of a timed burst, in the direction of the shot that began it;
// it spends no charge and leaves the fire delay alone.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBurstFire) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBurstFire");
    result.SetReal(0);
    const double x = XOf(self), y = YOf(self);
    Set(self, var::muzzlex, x);
    Set(self, var::muzzley, y + 4);
    Run(vnx_Script_scrPlayerEmitBullet, self, other, {*I(self, var::muzzlex), *I(self, var::muzzley), *I(self, var::shotAngle)});
    Run(vnx_Script_scrSShake, self, other, {*G(var::pBulScreenShake), *G(var::pBulScreenShakeDur)});
    Run(vnx_Script_scrShotSound, self, other);
    *I(self, var::ysp) = *G(var::pBulRecoil);
    GSet(var::pFired, 1);
    Create(self, x, y, object::bulletCasing);
    BSet(self, builtin::image_index, 0);
    if (Less(V(self, var::burstCount), GV(var::pBulBurstAmount))) {
        SetAlarm(self, 3, GV(var::pBulBurstRate));
        Set(self, var::burstCount, V(self, var::burstCount) + 1);
    } else {
        Set(self, var::burstCount, 0);
    }
    return result;
}
