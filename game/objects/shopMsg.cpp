// A shop message that drifts up, slowing, and goes after a second.
#include "PickupCode.h"

using namespace gc;
using namespace game;

// Declares the script that Alarm 0 runs to remove the message.
GAME_SCRIPT(action_kill_object);

void vnx_Object_shopMsg_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopMsg_Create_0");
    // yy keeps the exact fractional height, so the slowing rise can build up while y is rounded
    // each step.
    Set(self, var::yy, B(self, builtin::y));
    Set(self, var::ysp, -1);
    BSet(self, builtin::image_speed, 0);
    // The 60 steps of Alarm 0 are how long the message shows.
    SetAlarm(self, 0, 60);
}

void vnx_Object_shopMsg_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopMsg_Step_0");
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    // Each step keeps 80 % of the speed (-1, -0.8, -0.64, …), so the whole climb nears 5 pixels
    // and never passes it.
    Set(self, var::ysp, V(self, var::ysp) * 0.8);
    BSet(self, builtin::y, Round(V(self, var::yy)));
}

void vnx_Object_shopMsg_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopMsg_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}
