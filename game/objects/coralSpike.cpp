// A spiny coral: one of its looks at random; it hurts the player by touch.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_coralSpike_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_coralSpike_Create_0");
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, RandomInt(self, B(self, builtin::image_number) - 1));
}

void vnx_Object_coralSpike_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    level::Hurt(self, other, 1, 0, 2);
}

void vnx_Object_coralSpike_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_coralSpike_Draw_0");
    Call(self, other, func::draw_self);
}
