// Room creation code of rmDebug: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmDebug_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmDebug_Create");
    SizeCamera(self, other);
}
