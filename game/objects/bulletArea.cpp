// A burst that stays where it was made: during its first frames it damages
// once each every enemy, shootable wall and shootable thing it overlaps, and
// it ends with its animation.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletArea_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletArea_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    Set(self, var::bConsistent, 1);
    Set(self, var::bWave, 1);
    Set(self, var::allSet, 1);
    Set(self, var::damageEnd, 0);
    // The burst does damage until image_index passes 3; at image_speed 0.6 it first does so at
    // 3.6, after six advances.
    Set(self, var::damageEndFrame, 3);
    BSet(self, builtin::image_speed, 0.6);
}

void vnx_Object_bulletArea_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletArea_Step_0");
    // The sprite is turned to match bDir on every step.
    BSet(self, builtin::image_angle, V(self, var::bDir));
    if (Greater(B(self, builtin::image_index), V(self, var::damageEndFrame))) Set(self, var::damageEnd, 1);
}

void vnx_Object_bulletArea_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Enemies take the usual bullet damage, but only while damageEnd is still 0.
    if (Same(V(self, var::damageEnd), 0)) Run(vnx_Script_scrTypicalBulletDamage, self, other);
}

void vnx_Object_bulletArea_Collision_8b217e80_8f1f_4968_b51a_49ca9cb215dd(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Same(V(self, var::damageEnd), 0)) return;
    // hitIgnoreCheck sets hitIgnore for this thing's id; a nonzero result means the burst leaves
    // it alone.
    Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    // Things already at 0 hit points or below are skipped; others lose bdmg, with a flash at the
    // burst's position.
    if (Same(V(self, var::hitIgnore), 0) && Greater(V(other, var::objHp), 0)) {
        Set(other, var::objHp, V(other, var::objHp) - V(self, var::bdmg));
        Run(vnx_Script_scrFlashballfx, self, other, {R(XOf(self)), R(YOf(self)), R(1), R(0), R(0)});
    }
}

void vnx_Object_bulletArea_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Same(V(self, var::damageEnd), 0)) return;
    // Only walls whose parent is subparentShootableWall take damage; any other wall in this event
    // is ignored.
    if (!Same(ParentOf(self, other), object::subparentShootableWall)) return;
    Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (Same(V(self, var::hitIgnore), 0) && Greater(V(other, var::wallHp), 0))
        Set(other, var::wallHp, V(other, var::wallHp) - V(self, var::bdmg));
}

void vnx_Object_bulletArea_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    (void)V(self, var::damageEnd);  // the player is never harmed by the burst
}

void vnx_Object_bulletArea_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletArea_Other_7");
    // The animation-end event removes the burst, so its lifetime is its animation.
    Run(vnx_Script_action_kill_object, self, other);
}
