// A metal block that fires a bouncing ball enemy to its right every 60 steps.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_ballSpawner_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ballSpawner_Create_0");
    // The inherited create runs first; the material is then set to metal.
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("metal");
    Set(self, var::emitTimer, 60);
    // The alarm is re-armed on every firing, so one ball comes out every emitTimer steps, 16
    // pixels to the right.
    SetAlarm(self, 0, V(self, var::emitTimer));
}

void vnx_Object_ballSpawner_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ballSpawner_Alarm_0");
    Create(self, XOf(self) + 16, YOf(self), object::enmStraightBall);
    SetAlarm(self, 0, V(self, var::emitTimer));
}

// The Step does nothing beyond its trace.
void vnx_Object_ballSpawner_Step_0(CInstance*, CInstance*) { Trace trace("vnx_Object_ballSpawner_Step_0"); }

void vnx_Object_ballSpawner_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ballSpawner_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}
