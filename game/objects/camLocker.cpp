// An area where the camera looks at a fixed point (the well): the point starts
// at the marker's own position.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_camLocker_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_camLocker_Create_0");
    *I(self, var::pointerx) = BuiltinGet(self, builtin::x);
    *I(self, var::pointery) = BuiltinGet(self, builtin::y);
}
