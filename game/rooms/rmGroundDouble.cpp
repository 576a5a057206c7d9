// The double surface room: camera sizing and the surface start; its long
// invisible wall is foliage, so steps and landings on it sound like leaves.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_Room_rmGroundDouble_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmGroundDouble_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}

void vnx_RoomCC_rmGroundDouble_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundDouble_0_Create");
    I(self, var::material)->SetString("foliage");
}
