// The longer explosion variant: placed 8 pixels lower and turned over, it
// damages everything it overlaps once until its sixth frame.
#include "ExplosionCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletExplosion_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion_Create_0");
    // This is the shared explosion setup; bulletExplosion1 passes 2 and 3 here instead.
    blast::Begin(self, other, 0, 5);
    BSet(self, builtin::sprite_index, sprite::spSplosion1);
    // The animation speed is drawn from 0.3 to 0.4, which sets how long the blast lives, since it
    // ends with its animation.
    Set(self, var::imgSp, RandomRange(self, 0.3, 0.4));
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, Pick(self, {R(1), R(-1)}));
    // The 8-pixel drop and the 180-degree turn are applied after Begin, relative to where the
    // explosion was created.
    BSet(self, builtin::y, YOf(self) + 8);
    BSet(self, builtin::image_angle, 180);
}

void vnx_Object_bulletExplosion_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion_Step_0");
    // blast::Step drives the frame-bounded damage window that Damaging checks.
    blast::Step(self, other);
}

void vnx_Object_bulletExplosion_Collision_8b217e80_8f1f_4968_b51a_49ca9cb215dd(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, true)) blast::HitThing(self, other);
}

void vnx_Object_bulletExplosion_Collision_c366bd95_2222_4351_a533_82fc7566d408(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // The walls event here uses a different object from bulletBlast's and has no shootable-wall
    // parent check; any filtering is left to blast::HitWall.
    if (blast::Damaging(self, true)) blast::HitWall(self, other);
}

void vnx_Object_bulletExplosion_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, true)) Run(vnx_Script_scrTypicalExplosionDamage, self, other);
}

void vnx_Object_bulletExplosion_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion_Other_7");
    // The animation-end event removes the explosion.
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_bulletExplosion_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion_Draw_0");
    // Drawing goes through drawFx instead of draw_self.
    Run(vnx_Script_drawFx, self, other);
}
