// A water line: everything below it is water, and its surface is drawn
// across the room at its height.
#include "WaterLineCode.h"

using namespace gc;
using namespace game;

void vnx_Object_WaterLine_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_WaterLine_Create_0");
    water::SurfaceLook(self);
}

void vnx_Object_WaterLine_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_WaterLine_Draw_0");
    water::DrawSurface(self, other);
}
