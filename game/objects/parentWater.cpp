// Water: the parent's step does nothing; its children keep their own.
#include "../scripts/EnemyCode.h"

using namespace gc;

void vnx_Object_parentWater_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_parentWater_Step_0"); }
