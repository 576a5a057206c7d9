// Creation code of the frog boss room's entrance walls.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_RoomCC_rmBossFrog_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
void vnx_RoomCC_rmBossFrog_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }

// The room's own creation code: only the camera sizing.
void vnx_Room_rmBossFrog_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmBossFrog_Create");
    SizeCamera(self, other);
}
