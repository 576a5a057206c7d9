// The player's blast under a stomp or a rocket jump: it damages what it
// overlaps once each from its first frame until its fourth, and never the player.
#include "ExplosionCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletBlast_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletBlast_Create_0");
    event_inherited_native(self, other);
    // The blast deals 50 damage and is aimed straight down (270).
    Set(self, var::bdmg, 50);
    Set(self, var::bDir, 270);
    Set(self, var::bConsistent, 1);
    Set(self, var::bWave, 1);
    Set(self, var::allSet, 1);
    Set(self, var::damageEnd, 0);
    Set(self, var::damageEndFrame, 3);
    // Every blast also shakes the screen (6, 8) and runs the momentDelay script.
    Run(vnx_Script_scrSShake, self, other, {R(6), R(8)});
    Run(vnx_Script_momentDelay, self, other);
    BSet(self, builtin::image_index, 0);
    BSet(self, builtin::image_speed, 0.5);
    // The sprite is mirrored at random.
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, Pick(self, {R(1), R(-1)}));
}

void vnx_Object_bulletBlast_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletBlast_Step_0");
    // At image_speed 0.5, image_index first exceeds 3 at 3.5, after seven advances, and the blast
    // then stops damaging.
    if (Greater(B(self, builtin::image_index), V(self, var::damageEndFrame))) Set(self, var::damageEnd, 1);
}

void vnx_Object_bulletBlast_Collision_8b217e80_8f1f_4968_b51a_49ca9cb215dd(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Things are hit through blast::HitThing only while blast::Damaging allows it for this blast.
    if (blast::Damaging(self, false)) blast::HitThing(self, other);
}

void vnx_Object_bulletBlast_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Unlike bulletExplosion's wall event, this one damages only walls whose parent is
    // subparentShootableWall.
    if (blast::Damaging(self, false) && Same(ParentOf(self, other), object::subparentShootableWall)) blast::HitWall(self, other);
}

void vnx_Object_bulletBlast_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, false)) Run(vnx_Script_scrTypicalExplosionDamage, self, other);
}

void vnx_Object_bulletBlast_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_bulletBlast_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletBlast_Other_7");
    // The blast ends with its animation.
    Run(vnx_Script_action_kill_object, self, other);
}
