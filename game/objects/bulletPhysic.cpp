// A bullet launched like the standard one, sideways at a fixed 5, then pulled
// down by gravity and slowed sideways by 3 percent a step.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletPhysic_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPhysic_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::allSet, 0);
    BSet(self, builtin::image_index, 0);
    // Added to ysp every step in Step_0, so after 10 steps the fall speed has grown by 1 pixel per
    // step.
    Set(self, var::ugrav, 0.1);
}

void vnx_Object_bulletPhysic_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPhysic_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        const double sideways = 5;
        BulletAim(self, true, &sideways);
    }
    // The solid check sees this step's velocity before gravity and drag change it; the updated
    // velocity is then applied in the same step.
    Run(vnx_Script_scrBulCheckSolid, self, other);
    Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
    // Three percent drag per step: a sideways speed of 5 becomes 4.85, then about 4.70.
    Set(self, var::xsp, V(self, var::xsp) * 0.97);
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
}

void vnx_Object_bulletPhysic_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPhysic_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void vnx_Object_bulletPhysic_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
}

void vnx_Object_bulletPhysic_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPhysic_Draw_0");
    // Tests for exactly 1 rather than any true value; Step_0 aims only while allSet is 0.
    if (Same(V(self, var::allSet), 1)) Call(self, other, func::draw_self);
}
