// Room creation code of rmInit: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmInit_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmInit_Create");
    SizeCamera(self, other);
}
