// Room creation code of rmResult: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmResult_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmResult_Create");
    SizeCamera(self, other);
}
