// A spent casing flung back from the player.
#include "DebrisCode.h"

using namespace gc;
using namespace game;

namespace {
// The casing's behaviour comes from the shared debris routines, all reading kKind. FlungBack sets
// its sideways speed. The alarms end it, mark it disappearing and clear noTouch. A player touch
// goes to DebrisKick.
constexpr DebrisKind kKind = {0.2, 60, 30, 4, true};
}

void vnx_Object_fxCasing_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCasing_Create_0");
    const double xsp = FlungBack(self);
    // Each upward speed from 0 to -3 is equally likely.
    DebrisCreate(self, kKind, xsp, Choose(self, {R(0), R(-1), R(-2), R(-3)}), false, 120);
}

void vnx_Object_fxCasing_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCasing_Alarm_0");
    // This file arms none of alarms 0 to 2 itself. Whichever fire depends on DebrisCreate.
    Destroy(self);
}
void vnx_Object_fxCasing_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCasing_Alarm_1");
    // Alarm_1 only sets the dissapearing flag.
    SetVar(self, var::dissapearing, 1);
}
void vnx_Object_fxCasing_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCasing_Alarm_2");
    SetVar(self, var::noTouch, 0);
}

void vnx_Object_fxCasing_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCasing_Step_0");
    DebrisStep(self, kKind);
}

void vnx_Object_fxCasing_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // The player touch is handled by DebrisKick with the same kKind.
    DebrisKick(self, kKind);
}

void vnx_Object_fxCasing_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxCasing_Draw_0");
    DebrisDraw(self, other);
}
