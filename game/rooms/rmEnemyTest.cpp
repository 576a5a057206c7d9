// Creation code of the enemy test room: its entrance walls and the teleport
// back to the menu.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_RoomCC_rmEnemyTest_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
void vnx_RoomCC_rmEnemyTest_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
void vnx_RoomCC_rmEnemyTest_2_Create(CInstance* self, CInstance*) { I(self, var::destination)->SetReal(room::rmMenu); }

// The room's own creation code: only the camera sizing.
void vnx_Room_rmEnemyTest_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmEnemyTest_Create");
    SizeCamera(self, other);
}
