// A micro bubble: rises in the water, bounces off walls, keeps drifting even
// in a time stop, pops above the view or out of the water, and while more
// than 48 exist each goes with one chance in three per step.
#include "FloatCode.h"

using namespace gc;
using namespace game;

void vnx_Object_airBubbleMicro_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_airBubbleMicro_Create_0");
    Set(self, var::xsp, RandomRange(self, -0.5, 0.5));
    // The pick has six entries: 0 once, -1 three times and -2 twice. A start speed of -1 is
    // therefore the likeliest, at one chance in two.
    Set(self, var::ysp, Real(Pick(self, {R(0), R(-1), R(-1), R(-1), R(-2), R(-2)})));
    Set(self, var::ascendsp, RandomRange(self, 0.1, 0.6));
    if (GT(var::hardMode)) BSet(self, builtin::sprite_index, sprite::sprBubbleMicroRed);
    floating::Start(self, RandomRange(self, 0.01, 0.05));
}

void vnx_Object_airBubbleMicro_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleMicro_Alarm_0");
    DestroySelf(self, other);
}

void vnx_Object_airBubbleMicro_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_airBubbleMicro_Alarm_1");
    Set(self, var::dissapearing, 1);
}

void vnx_Object_airBubbleMicro_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleMicro_Step_0");
    if (TimeFlows(self, other)) {
        BSet(self, builtin::image_speed, V(self, var::imgSp));
        // While time flows, the vertical speed is reset every step to minus ascendsp. The random
        // start ysp therefore only lasts until the first step in flowing time.
        Set(self, var::ysp, -V(self, var::ascendsp));
        floating::SideBounce(self, object::parentWall, 0.5);
        if (!floating::InWater(self)) DestroySelf(self, other);
        floating::Blink(self);
    } else {
        // In a time stop only the animation freezes; the move below still runs, so the bubble
        // keeps drifting.
        BSet(self, builtin::image_speed, 0);
    }
    // The view top is read once and serves both exit tests, the one before the move and the one
    // after it.
    const double top = floating::ViewTop(self);
    if (Less(YOf(self), top - 16)) DestroySelf(self, other);
    if (Less(std::fabs(V(self, var::xsp)), 0.01)) Set(self, var::xsp, 0);
    // Move is given 0.975 and 0.9. The snaps on either side of it zero out any residual speed
    // under 0.01 for xsp and under 0.05 for ysp.
    floating::Move(self, 0.975, 0.9);
    if (Less(std::fabs(V(self, var::xsp)), 0.01)) Set(self, var::xsp, 0);
    if (Less(std::fabs(V(self, var::ysp)), 0.05)) Set(self, var::ysp, 0);
    if (Less(YOf(self), top)) DestroySelf(self, other);
    const double alive = Real(Call(self, other, func::instance_number, {R(object::airBubbleMicro)}));
    // The cap applies from 49 bubbles upward. Pick returns 1 for one of its three entries, so each
    // bubble over the cap is destroyed with one chance in three per step.
    if (Greater(alive, 48) && Same(Real(Pick(self, {R(0), R(0), R(1)})), 1)) DestroySelf(self, other);
}

void vnx_Object_airBubbleMicro_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleMicro_Draw_0");
    Call(self, other, func::draw_self);
}
