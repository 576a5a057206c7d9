// The hard-mode pulse of the catacombs: one frame in every 151 it raises the
// global signal that fires every spike trap of the level together. It stands
// outside the shaft, so a time stop never holds its rhythm.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_hardSpikeController_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_hardSpikeController_Create_0");
    Set(self, var::hardSpikeInterval, 150);
    SetAlarm(self, 0, V(self, var::hardSpikeInterval));
    // A level that ended on the pulse frame would leave the signal raised and
    // every trap of the next level would fire each step: start lowered.
    GSet(var::hardSpikeActivate, 0);
}

void vnx_Object_hardSpikeController_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_hardSpikeController_Alarm_0");
    if (!GT(var::hardSpikeActivate)) {
        GSet(var::hardSpikeActivate, 1);
        SetAlarm(self, 0, 1);
    } else {
        GSet(var::hardSpikeActivate, 0);
        SetAlarm(self, 0, V(self, var::hardSpikeInterval));
    }
}

void vnx_Object_hardSpikeController_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_hardSpikeController_Step_0");
    if (GT(var::pTimeStop)) Run(vnx_Script_alarmStop, self, other, {R(0)});
}

// Leaving the level lowers the signal with it.
void vnx_Object_hardSpikeController_Other_5(CInstance*, CInstance*) {
    Trace trace("vnx_Object_hardSpikeController_Other_5");
    GSet(var::hardSpikeActivate, 0);
}
