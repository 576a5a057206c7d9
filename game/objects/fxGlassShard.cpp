// A shard of glass.
#include "DebrisCode.h"

using namespace gc;
using namespace game;

namespace {
// The shard shares the debris routines and kKind with its create, step, kick and draw. Its own
// alarms only destroy it, mark it disappearing or clear noTouch.
constexpr DebrisKind kKind = {0.2, 60, 30, 8, false};
}

void vnx_Object_fxGlassShard_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxGlassShard_Create_0");
    // The sideways speed is a whole number from -3 to 3.
    const double xsp = IRandomRange(self, -3, 3);
    // The upward speed is weighted: -1 three times in seven, -2 twice, 0 and -3 once each.
    DebrisCreate(self, kKind, xsp, Choose(self, {R(0), R(-1), R(-1), R(-1), R(-2), R(-2), R(-3)}), true, 120);
}

void vnx_Object_fxGlassShard_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxGlassShard_Alarm_0");
    // Alarms 0 to 2 are not armed in this file, so whichever fire depends on DebrisCreate.
    Destroy(self);
}
void vnx_Object_fxGlassShard_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxGlassShard_Alarm_1");
    SetVar(self, var::dissapearing, 1);
}
void vnx_Object_fxGlassShard_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxGlassShard_Alarm_2");
    SetVar(self, var::noTouch, 0);
}

void vnx_Object_fxGlassShard_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxGlassShard_Step_0");
    DebrisStep(self, kKind);
}

void vnx_Object_fxGlassShard_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // The kick uses the same kKind as the step.
    DebrisKick(self, kKind);
}

void vnx_Object_fxGlassShard_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxGlassShard_Draw_0");
    DebrisDraw(self, other);
}
