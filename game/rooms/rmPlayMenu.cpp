// Room creation code of rmPlayMenu: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmPlayMenu_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmPlayMenu_Create");
    SizeCamera(self, other);
}
