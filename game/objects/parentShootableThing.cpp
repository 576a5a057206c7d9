// Props that bullets can hit: one hit point, not hit, no impact effect.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentShootableThing_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentShootableThing_Create_0");
    Set(self, var::objHp, 1);
    Set(self, var::hit, 0);
    Set(self, var::hitEffect, 0);
}
