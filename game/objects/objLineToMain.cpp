// A line across the room that, touched, closes the screen and moves the run to
// its next level.
#include "TriggerLine.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrNextLevel);

void vnx_Object_objLineToMain_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objLineToMain_Create_0");
    LineCreate(self);
}

void vnx_Object_objLineToMain_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    TriggerTouch(self);
}

void vnx_Object_objLineToMain_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objLineToMain_Alarm_0");
    TriggerWipe(self, 90);
}

void vnx_Object_objLineToMain_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objLineToMain_Alarm_1");
    Run(vnx_Script_scrNextLevel, self, other, {R(0)});
}
