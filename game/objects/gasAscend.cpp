// The rising cloud: placed just beyond the view, it flies straight up through
// walls, is recycled below the view while the gas family is not crowded, and
// dies together with a sinking cloud it meets inside the view.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
const VerticalKind kKind = RiserKind(Riser::Plain);
}  // namespace

void vnx_Object_gasAscend_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscend_Create_0");
    RiserCreate(self, other, Riser::Plain);
}

void vnx_Object_gasAscend_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasAscend_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasAscend_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscend_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_gasAscend_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscend_Step_2");
    RiserRecycle(self, other, object::subparentGas, 8);
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend and its children.
void vnx_Object_gasAscend_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    RiserMeetsSinker(self, other);
}

void vnx_Object_gasAscend_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasAscend_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscend_Draw_0");
    DrillDraw(self, other, 255, false);
}
