// A touch area that closes the screen and starts a fresh run on the surface.
#include "TriggerLine.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(RESTART);

void vnx_Object_fadeReset_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fadeReset_Create_0");
    I(self, var::active)->SetReal(0);
}

void vnx_Object_fadeReset_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    TriggerTouch(self);
}

void vnx_Object_fadeReset_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fadeReset_Alarm_0");
    TriggerWipe(self, 60);
}

void vnx_Object_fadeReset_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fadeReset_Alarm_1");
    Run(vnx_Script_RESTART, self, other);
}
