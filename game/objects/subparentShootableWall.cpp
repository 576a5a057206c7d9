// Walls that bullets can break: five hit points to start with.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_subparentShootableWall_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_subparentShootableWall_Create_0");
    Set(self, var::wallHp, 5);
    Set(self, var::hit, 0);
}
