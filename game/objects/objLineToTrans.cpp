// A line across the room that, touched, holds the player and closes the screen; nothing
// in the game places one, and its second alarm has nothing left to do.
#include "TriggerLine.h"

using namespace gc;
using namespace game;

void vnx_Object_objLineToTrans_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objLineToTrans_Create_0");
    LineCreate(self);
}

void vnx_Object_objLineToTrans_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    TriggerTouch(self);
}

void vnx_Object_objLineToTrans_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objLineToTrans_Alarm_0");
    TriggerWipe(self, 30);
}

void vnx_Object_objLineToTrans_Alarm_1(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objLineToTrans_Alarm_1");
}
