// Room creation code of rmBossFrog: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmBossFrog_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmBossFrog_Create");
    SizeCamera(self, other);
}
