// The backdrop of the well's entrance: drawn as its sprite, doing nothing.
#include "LevelObjectCode.h"

using namespace gc;

void vnx_Object_wellBg_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_wellBg_Step_0"); }
