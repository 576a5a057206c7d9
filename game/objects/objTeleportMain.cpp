// The well's floor: the first touch freezes the player; once the title has
// allowed it, the descent starts 30 frames later.
#include "TriggerLine.h"

using namespace gc;
using namespace game;

void vnx_Object_objTeleportMain_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportMain_Create_0");
    I(self, var::active)->SetReal(0);
    I(self, var::titleOk)->SetReal(0);
    I(self, var::sequenceStart)->SetReal(0);
}

// The active guard makes only the first touch stop the players and set noControl.
void vnx_Object_objTeleportMain_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SValue* active = I(self, var::active);
    if (Truth(*active)) return;
    SetOnPlayers(var::goalStop, 1);
    G(var::noControl)->SetReal(1);
    active->SetReal(1);
}

void vnx_Object_objTeleportMain_Step_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportMain_Step_1");
    // The alarm needs both flags: active from the touch and titleOk from objTitle's alarm 1. The
    // flags may arrive in either order, and sequenceStart keeps the alarm from being re-armed
    // every step.
    if (Truth(*I(self, var::active)) && Truth(*I(self, var::titleOk)) && !Truth(*I(self, var::sequenceStart))) {
        BuiltinSet(self, builtin::alarm, 1, R(30));
        I(self, var::sequenceStart)->SetReal(1);
    }
}

void vnx_Object_objTeleportMain_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportMain_Alarm_1");
    // EnterSequence is created at 0, 0 through LevelCreate.
    LevelCreate(self, 0, 0, object::EnterSequence);
}
