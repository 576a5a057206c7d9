// A roadside shrine: a solid wall that sounds like foliage.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_jizoShrine_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_jizoShrine_Create_0");
    Material(self, "foliage");
}
