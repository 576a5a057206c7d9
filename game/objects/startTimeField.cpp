// The start field at the top of the shaft: the goal field's twin, absent from
// the very first level of a run.
#include "TimeFieldRing.h"

using namespace gc;
using namespace game;

void vnx_Object_startTimeField_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_startTimeField_Create_0");
    field::Large(self);
    if (Same(GV(var::area), 1) && Same(GV(var::level), 1)) DestroySelf(self, other);
}

void vnx_Object_startTimeField_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_startTimeField_Draw_0");
    field::DrawRing(self, other);
}
