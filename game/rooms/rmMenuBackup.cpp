// Room creation code of the older surface room: camera sizing and the surface
// start.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmMenuBackup_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmMenuBackup_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}
