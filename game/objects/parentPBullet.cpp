// The player-bullet parent: the defaults every bullet and explosion starts from.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentPBullet_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentPBullet_Create_0");
    Set(self, var::allSet, 0);
    Set(self, var::hitWallFx, sprite::sprFxBulletHitWall);
    for (int32_t v : {var::bdmg, var::bSpeed, var::bDir, var::bBounce, var::bConsistent, var::bWave, var::bRange, var::bExplode,
                      var::hitMemCount, var::hitIgnore, var::xsp, var::ysp})
        Set(self, v, 0);
    SetAt(I(self, var::hitMem), 0, R(-1));
}
