// A gun bullet that speeds up to 8 pixels per step and bursts into four
// explosions at the first wall or enemy it touches; the explosions do the harm.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

namespace {

// Both collision events end here, so a wall and an enemy give the same result: four explosions
// stacked on the bullet's spot, then the bullet is destroyed.
void Burst(CInstance* self, CInstance* other) {
    const double x = XOf(self), y = YOf(self);
    for (int i = 0; i < 4; ++i) Create(self, x, y, object::bulletExplosion1);
    DestroySelf(self, other);
}

}  // namespace

void vnx_Object_bulletRocket_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRocket_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::allSet, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // Cap for Step_0's acceleration; the random loss below can start the rocket well under it.
    Set(self, var::maxsp, 8);
    const double loss = Real(At(G(var::pBulSpecial), 0));
    Set(self, var::bSpeed, V(self, var::bSpeed) + RandomRange(self, -loss, 0));
}

void vnx_Object_bulletRocket_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletRocket_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        const double spread = V(self, var::bdirRand);
        Set(self, var::bDir, V(self, var::bDir) + RandomRange(self, -spread, spread));
        BSet(self, builtin::image_angle, V(self, var::bDir));
        Set(self, var::allSet, 1);
    }
    // Gains 0.05 per step up to maxsp: a rocket starting at 6 reaches 8 after 40 steps, and one
    // starting above 8 is clipped to 8 on its first step.
    Set(self, var::bSpeed, V(self, var::bSpeed) + 0.05);
    if (Greater(V(self, var::bSpeed), V(self, var::maxsp))) *I(self, var::bSpeed) = *I(self, var::maxsp);
    const double dir = V(self, var::bDir), speed = V(self, var::bSpeed);
    BSet(self, builtin::image_angle, dir);
    // Velocity is rebuilt from bSpeed and bDir each step, so only bSpeed has to change for the
    // rocket to accelerate.
    const double xsp = LengthX(self, speed, dir), ysp = LengthY(self, speed, dir);
    Set(self, var::xsp, xsp);
    Set(self, var::ysp, ysp);
    // No solid-check script runs here; walls are met only through the collision events.
    BSet(self, builtin::x, XOf(self) + xsp);
    BSet(self, builtin::y, YOf(self) + ysp);
}

void vnx_Object_bulletRocket_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRocket_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void vnx_Object_bulletRocket_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Burst(self, other);
}

void vnx_Object_bulletRocket_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Burst(self, other);
}

void vnx_Object_bulletRocket_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRocket_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_bulletRocket_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRocket_Draw_0");
    // Hidden until Step_0 has applied the spread and set allSet.
    if (T(self, var::allSet)) Call(self, other, func::draw_self);
}
