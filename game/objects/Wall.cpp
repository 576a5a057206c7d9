// The invisible wall of the rooms: a plain child of the level wall that
// neither dresses nor settles.
#include "WallDress.h"

using namespace gc;
using namespace game;
using namespace walls;

void vnx_Object_Wall_Create_0(CInstance*, CInstance*) { Trace trace("vnx_Object_Wall_Create_0"); }
void vnx_Object_Wall_Step_2(CInstance*, CInstance*) { Trace trace("vnx_Object_Wall_Step_2"); }
