// An upgrade lying in the world: shows the icon of its row of the upgrade
// table and gives that upgrade to the player who touches it.
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrGainUg);

void vnx_Object_objObtainableUg_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objObtainableUg_Create_0");
    BSet(self, builtin::image_index, 1);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::whichUg, 0);
}

void vnx_Object_objObtainableUg_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objObtainableUg_Step_0");
    const double row = V(self, var::whichUg);
    if (!(row >= 0 && row < 67000)) return;  // no row of the table lies there
    const SValue icon = At(G(var::ug), int32_t(row) * 32000 + 2);
    if (!Equal(BuiltinGet(self, builtin::sprite_index), icon)) BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, icon);
}

void vnx_Object_objObtainableUg_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrGainUg, self, other, {*I(self, var::whichUg)});
    PlaySound(self, sound::sndGem, 50, 0, 1);
    Call(self, other, func::instance_destroy);
}
