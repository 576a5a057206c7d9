// Creation code of the water test level's entrance walls: a pillar on each side.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_RoomCC_rmWater_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(-1); }
void vnx_RoomCC_rmWater_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(-1); }
void vnx_RoomCC_rmWater_2_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
