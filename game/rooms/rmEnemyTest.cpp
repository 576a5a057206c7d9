// Room creation code of rmEnemyTest: only the camera sizing.
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmEnemyTest_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmEnemyTest_Create");
    SizeCamera(self, other);
}
