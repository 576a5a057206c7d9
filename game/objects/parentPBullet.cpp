// The player's bullets: every bullet starts unset, without damage or motion
// and with an empty list of what it has hit.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentPBullet_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentPBullet_Create_0");
    Set(self, var::allSet, 0);
    Set(self, var::hitWallFx, sprite::sprFxBulletHitWall);
    for (int32_t slot : {var::bdmg, var::bSpeed, var::bDir, var::bBounce, var::bConsistent, var::bWave, var::bRange,
                         var::bExplode, var::hitMemCount})
        Set(self, slot, 0);
    SValue* memory = I(self, var::hitMem);
    *memory = SValue();
    SetAt(memory, 0, R(-1));
    Set(self, var::hitIgnore, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
}
