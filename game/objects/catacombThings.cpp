// Bones and urns of the catacombs: a random look, turned away from a wall
// 16 pixels to its right.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_catacombThings_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_catacombThings_Create_0");
    BSet(self, builtin::image_index, RandomInt(self, B(self, builtin::image_number) - 1));
    BSet(self, builtin::image_speed, 0);
    Set(self, var::allSet, 0);
}

void vnx_Object_catacombThings_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_catacombThings_Step_0");
    if (T(self, var::allSet)) return;
    if (Meets(self, XOf(self) + 16, YOf(self), object::parentWall)) BSet(self, builtin::image_xscale, -1);
    Set(self, var::allSet, 1);
}
