// Room creation code of rmWater: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmWater_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmWater_Create");
    SizeCamera(self, other);
}
