// A fire's light that jitters only once a creator arms its alarm and period.
#include "FxCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxFireLightFollow_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxFireLightFollow_Create_0");
    SetBuiltin(self, builtin::image_speed, 1);
}

void vnx_Object_fxFireLightFollow_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxFireLightFollow_Alarm_0");
    SetY(self, Builtin(self, builtin::ystart) + IRandomRange(self, -1, 1));
    SetAlarm(self, 0, Var(self, var::shakeAlarm));
}

void vnx_Object_fxFireLightFollow_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_fxFireLightFollow_Step_0"); }
