// A side room's camera lock: in either 160-pixel margin of the room it sits at
// the margin's centre, so the camera holding it shows the whole side room.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_sideCamLocker_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_sideCamLocker_Create_0");
    const double x = Real(BuiltinGet(self, builtin::x));
    const double width = Real(BuiltinGet(self, builtin::room_width));
    if (x < 160) BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(80));
    else if (x > width - 160) BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(width - 80));
}
