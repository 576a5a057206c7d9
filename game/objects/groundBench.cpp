// The bench of the surface: a one-way platform that sounds like metal.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_groundBench_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_groundBench_Create_0");
    Material(self, "metal");
}
