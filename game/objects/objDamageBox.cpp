// A damage area that lives one frame (or what scrDamageBox gives it) and hurts
// the player on contact.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);
GAME_SCRIPT(action_kill_object);

void vnx_Object_objDamageBox_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDamageBox_Create_0");
    I(self, var::boxDmg)->SetReal(1);
    BuiltinSet(self, builtin::alarm, 0, R(1));
}

void vnx_Object_objDamageBox_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDamageBox_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_objDamageBox_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {*I(self, var::boxDmg), R(3), R(2)});
}
