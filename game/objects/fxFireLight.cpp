// A fire's light: it jumps to a random row among ystart - 1 .. ystart + 1
// every shakeAlarm steps.
#include "FxCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxFireLight_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxFireLight_Create_0");
    SetBuiltin(self, builtin::image_speed, 1);
    SetVar(self, var::shake, 1);
    SetVar(self, var::shakeAlarm, 30);
    SetAlarm(self, 0, Var(self, var::shakeAlarm));
}

void vnx_Object_fxFireLight_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxFireLight_Alarm_0");
    SetY(self, Builtin(self, builtin::ystart) + IRandomRange(self, -1, 1));
    SetAlarm(self, 0, Var(self, var::shakeAlarm));
}

void vnx_Object_fxFireLight_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_fxFireLight_Step_0"); }
