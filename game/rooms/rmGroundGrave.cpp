// The grave surface room: camera sizing and the surface start; its tree shows
// frame 2 whatever frame its Create picked.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_Room_rmGroundGrave_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmGroundGrave_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}

void vnx_RoomCC_rmGroundGrave_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundGrave_0_Create");
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, R(2));
}
