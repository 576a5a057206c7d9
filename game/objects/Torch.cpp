// A torch holder: at its first step it stands on a floor or hangs on a wall
// beside it (in that order), shows the matching frame and lights its flame
// above itself; with nothing to hold it, or inside something solid, it goes.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Torch_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Torch_Create_0");
    BSet(self, builtin::image_speed, 0);
    Set(self, var::allSet, 0);
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    Set(self, var::placement, -1);
}

void vnx_Object_Torch_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Torch_Step_0");
    if (T(self, var::allSet)) return;
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    if (Meets(self, xx, yy, object::sParentSolid)) DestroySelf(self, other);
    else if (Meets(self, xx, yy + 8, object::sParentSolid)) Set(self, var::placement, 0);
    else if (Meets(self, xx + 8, yy, object::parentWall)) Set(self, var::placement, 1);
    else if (Meets(self, xx - 8, yy, object::parentWall)) Set(self, var::placement, 2);
    else DestroySelf(self, other);
    if (!Same(V(self, var::placement), -1)) Create(self, XOf(self), YOf(self) - 8, object::TorchFire);
    BSet(self, builtin::image_index, V(self, var::placement));
    Set(self, var::allSet, 1);
}
