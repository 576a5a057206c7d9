// A cobweb in a corner, turned away from a solid wall 16 pixels to its right.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Cobweb_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Cobweb_Create_0");
    Set(self, var::allSet, 0);
}

void vnx_Object_Cobweb_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Cobweb_Step_0");
    if (T(self, var::allSet)) return;
    if (Meets(self, XOf(self) + 16, YOf(self), object::subparentSolidWall)) BSet(self, builtin::image_xscale, -1);
    Set(self, var::allSet, 1);
}
