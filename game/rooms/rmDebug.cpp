// Creation code of the debug room's placed instances: the teleport back to
// the menu and ten upgrade pickups, each with its upgrade.
#include "RoomCode.h"

using namespace gc;
using namespace game;

namespace {

void Upgrade(CInstance* self, double which) { I(self, var::whichUg)->SetReal(which); }

}  // namespace

void vnx_RoomCC_rmDebug_0_Create(CInstance* self, CInstance*) { I(self, var::destination)->SetReal(room::rmMenu); }
void vnx_RoomCC_rmDebug_1_Create(CInstance* self, CInstance*) { Upgrade(self, 3); }
void vnx_RoomCC_rmDebug_2_Create(CInstance* self, CInstance*) { Upgrade(self, 0); }
void vnx_RoomCC_rmDebug_3_Create(CInstance* self, CInstance*) { Upgrade(self, 12); }
void vnx_RoomCC_rmDebug_4_Create(CInstance* self, CInstance*) { Upgrade(self, 8); }
void vnx_RoomCC_rmDebug_5_Create(CInstance* self, CInstance*) { Upgrade(self, 2); }
void vnx_RoomCC_rmDebug_6_Create(CInstance* self, CInstance*) { Upgrade(self, 1); }
void vnx_RoomCC_rmDebug_7_Create(CInstance* self, CInstance*) { Upgrade(self, 7); }
void vnx_RoomCC_rmDebug_8_Create(CInstance* self, CInstance*) { Upgrade(self, 10); }
void vnx_RoomCC_rmDebug_9_Create(CInstance* self, CInstance*) { Upgrade(self, 9); }
void vnx_RoomCC_rmDebug_10_Create(CInstance* self, CInstance*) { Upgrade(self, 11); }

// The room's own creation code: only the camera sizing.
void vnx_Room_rmDebug_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmDebug_Create");
    SizeCamera(self, other);
}
