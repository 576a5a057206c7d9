// The shootable switch of a gate: five points of bullet damage flash it away
// and start the break of the gates beside it; with no gate it only flashes.
#include "GateBreak.h"

using namespace gc;
using namespace game;

void vnx_Object_GateSwitch_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GateSwitch_Create_0");
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("metal");
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, 0);
}

void vnx_Object_GateSwitch_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GateSwitch_Step_0");
    if (Greater(V(self, var::wallHp), 0)) return;
    level::MovingFx(self, XOf(self), YOf(self), sprite::sprSuperFlash, 0.7, 0, 0);
    gate::PassBreak(self);
    DestroySelf(self, other);
}

void vnx_Object_GateSwitch_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GateSwitch_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}
