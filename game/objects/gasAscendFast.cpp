// The fast rising drill of the limbo area: rises from where it is made at a
// steady 1.4, clanks when hit and shows its hit drill while stunned, passes
// sinking clouds by, is recycled while at most fourteen gas clouds exist and
// vanishes once the final boss is beaten.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
const VerticalKind kKind = RiserKind(Riser::Fast);
}  // namespace

void vnx_Object_gasAscendFast_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscendFast_Create_0");
    RiserCreate(self, other, Riser::Fast);
}

void vnx_Object_gasAscendFast_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasAscendFast_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasAscendFast_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscendFast_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_gasAscendFast_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscendFast_Step_2");
    if (GT(var::bossDead)) Destroy(self);
    RiserRecycle(self, other, object::subparentGas, 14);
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend and its children: it passes them by.
void vnx_Object_gasAscendFast_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_gasAscendFast_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasAscendFast_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasAscendFast_Draw_0");
    DrillDraw(self, other, 255, true);
}
