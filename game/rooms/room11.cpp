// Room creation code of room11: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_room11_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_room11_Create");
    SizeCamera(self, other);
}
