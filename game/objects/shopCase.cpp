// A glass case on the shop's table: a metal wall that shots never break.
#include "PickupCode.h"

using namespace gc;
using namespace game;

void vnx_Object_shopCase_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopCase_Create_0");
    *I(self, var::material) = SValue::String("metal");
    BSet(self, builtin::image_speed, 0);
    Set(self, var::wallHp, 1000000);
    Set(self, var::xsp, 0);
}

void vnx_Object_shopCase_Collision_a3813dda_9b11_48fb_5bea_a295f6d6b4b3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (Same(B(other, builtin::sprite_index), sprite::sprFxStaffHit)) Set(self, var::wallHp, 0);
}
