// A touch area that, touched, holds the player and closes the screen; nothing
// in the game places one, and its second alarm has nothing left to do.
#include "TriggerLine.h"

using namespace gc;
using namespace game;

void vnx_Object_objTeleportTrans_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportTrans_Create_0");
    I(self, var::active)->SetReal(0);
}

void vnx_Object_objTeleportTrans_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    TriggerTouch(self);
}

void vnx_Object_objTeleportTrans_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportTrans_Alarm_0");
    TriggerWipe(self, 60);
}

void vnx_Object_objTeleportTrans_Alarm_1(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objTeleportTrans_Alarm_1");
}
