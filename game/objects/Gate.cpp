// A cell of an openable metal gate: it picks its look from the gates and
// switches beside it, and once a neighbour passes it a break it crumbles three
// steps later, puffing smoke back the way the break came and passing the
// break on to its own neighbours.
#include "GateBreak.h"

using namespace gc;
using namespace game;

void vnx_Object_Gate_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Gate_Create_0");
    *I(self, var::material) = SValue::String("metal");
    for (int32_t slot : {var::set, var::placement, var::breaking, var::alarmSet, var::die}) Set(self, slot, 0);
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_Gate_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Gate_Alarm_0");
    Set(self, var::die, 1);
}

void vnx_Object_Gate_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Gate_Step_0");
    const double x = XOf(self), y = YOf(self);
    if (!T(self, var::set)) {
        double placement = 0;
        const double cells[4][3] = {{0, -16, 1}, {16, 0, 2}, {0, 16, 4}, {-16, 0, 8}};
        for (const auto& c : cells)
            if (Meets(self, x + c[0], y + c[1], object::Gate) || Meets(self, x + c[0], y + c[1], object::GateSwitch)) placement += c[2];
        Set(self, var::placement, placement);
        BSet(self, builtin::image_index, placement);
        Set(self, var::set, 1);
    }
    if (T(self, var::breaking) && !T(self, var::alarmSet)) {
        SetAlarm(self, 0, 3);
        Set(self, var::alarmSet, 1);
    }
    if (!T(self, var::die)) return;
    const double from = V(self, var::breaking);
    double dir = Same(from, 1) ? 270 : Same(from, 2) ? 180 : Same(from, 3) ? 90 : Same(from, 4) ? 0 : 0;
    dir += RandomRange(self, -20, 20) + 180;
    Set(self, var::emitdir, dir);
    Set(self, var::imgsprand, RandomRange(self, 0.3, 0.5));
    Set(self, var::emitsp, RandomRange(self, 0.7, 1.2));
    level::MovingFx(self, x, y, sprite::sprFxSmokeball, V(self, var::imgsprand), V(self, var::emitdir), V(self, var::emitsp));
    level::MovingFx(self, x, y, sprite::sprFlashBall, 0.7, 0, 0);
    gate::PassBreak(self);
    PlaySound(self, sound::sndJizostomp, 80, 0, 1);
    DestroySelf(self, other);
}

void vnx_Object_Gate_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Gate_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}
