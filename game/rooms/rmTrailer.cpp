// Room creation code of rmTrailer: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmTrailer_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmTrailer_Create");
    SizeCamera(self, other);
}
