// A touch area that closes the screen and goes to its destination room (the
// level room starts level 1 of its next area).
#include "TriggerLine.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrNextLevel);

void vnx_Object_objTeleportTo_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportTo_Create_0");
    I(self, var::active)->SetReal(0);
    I(self, var::nextArea)->SetReal(1);
    I(self, var::destination)->SetReal(room::rmMenu);
}

void vnx_Object_objTeleportTo_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    TriggerTouch(self);
}

void vnx_Object_objTeleportTo_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTeleportTo_Alarm_0");
    TriggerWipe(self, 60);
}

void vnx_Object_objTeleportTo_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTeleportTo_Alarm_1");
    const SValue destination = *I(self, var::destination);
    if (Equal(destination, R(room::rmMain))) Run(vnx_Script_scrNextLevel, self, other, {*I(self, var::nextArea)});
    else Call(self, other, func::room_goto, {destination});
}
