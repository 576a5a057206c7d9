// The upside-down water line: everything above it is water; it starts with a
// cloud of small bubbles round the shaft's middle above it.
#include "WaterLineCode.h"

using namespace gc;
using namespace game;

void vnx_Object_WaterLineBottom_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_WaterLineBottom_Create_0");
    water::SurfaceLook(self);
    for (int n = 0; n < 20; ++n) {
        const double bx = 240 + RandomRange(self, -64, 64);
        const double by = YOf(self) - level::Random(self, 320);
        Create(self, bx, by, object::airBubbleMicro);
    }
}

void vnx_Object_WaterLineBottom_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_WaterLineBottom_Draw_0");
    water::DrawSurface(self, other);
}
