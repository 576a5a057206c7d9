// A still piece of surface scenery on any of its frames.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_groundTrees_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_groundTrees_Create_0");
    StillOnRandomFrame(self);
}
