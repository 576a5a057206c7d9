// Creation code of the water test level's entrance walls: a pillar on each side.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_RoomCC_rmWater_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(-1); }
void vnx_RoomCC_rmWater_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(-1); }
void vnx_RoomCC_rmWater_2_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }

// The room's own creation code: only the camera sizing.
void vnx_Room_rmWater_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmWater_Create");
    SizeCamera(self, other);
}
