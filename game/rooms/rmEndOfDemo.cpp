// Creation code of the demo end level's entrance walls.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_RoomCC_rmEndOfDemo_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
void vnx_RoomCC_rmEndOfDemo_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
