// Room creation code of a surface room: camera sizing and the surface start.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmGroundMeteor_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmGroundMeteor_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}
