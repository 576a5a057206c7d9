// A bullet that flies straight at the gun's speed until a wall, a target or
// the view's edge ends it.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletStandard_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletStandard_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    // Animates at 0.3 frames per step, where the other bullets here stay on frame 0.
    BSet(self, builtin::image_speed, 0.3);
    Set(self, var::allSet, 0);
    BSet(self, builtin::image_index, 0);
}

void vnx_Object_bulletStandard_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletStandard_Step_0");
    // Aiming happens in the step, not in Create, and repeats on any step where allSet is still 0.
    if (Same(V(self, var::allSet), 0)) BulletAim(self, true);
    // The solid check runs before the move, with this step's velocity already in place.
    Run(vnx_Script_scrBulCheckSolid, self, other);
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
}

void vnx_Object_bulletStandard_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletStandard_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void vnx_Object_bulletStandard_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
}

void vnx_Object_bulletStandard_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletStandard_Draw_0");
    // Drawn only when allSet is exactly 1, so any other nonzero value hides the bullet.
    if (Same(V(self, var::allSet), 1)) Call(self, other, func::draw_self);
}
