// Room creation code of rmEndOfDemo: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmEndOfDemo_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmEndOfDemo_Create");
    SizeCamera(self, other);
}
