// The standard explosion (and, with a smaller sprite, explosionSmall): it
// steps off other explosions, then damages everything it overlaps once while
// its third frame shows.
#include "ExplosionCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletExplosion1_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion1_Create_0");
    blast::Begin(self, other, 2, 3);
    Set(self, var::imgSp, RandomRange(self, 0.25, 0.4));
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, Pick(self, {R(1), R(-1)}));
    BuiltinSet(self, builtin::image_angle, ARRAY_INDEX_NONE, Pick(self, {R(0), R(90), R(180), R(270)}));
    // Born inside another explosion it walks off in diagonal steps of 3; the
    // walk is bounded so that a crowd of explosions cannot hold it for ever.
    for (int guard = 0; guard < 100000; ++guard) {
        const SValue hit =
            Call(self, other, func::collision_point, {R(XOf(self)), R(YOf(self)), R(object::bulletExplosion1), R(0), R(1)});
        if (!FoundId(Real(hit))) break;
        BSet(self, builtin::x, XOf(self) + Real(Pick(self, {R(-3), R(3)})));
        BSet(self, builtin::y, YOf(self) + Real(Pick(self, {R(-3), R(3)})));
    }
}

void vnx_Object_bulletExplosion1_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion1_Step_0");
    blast::Step(self, other);
}

void vnx_Object_bulletExplosion1_Collision_8b217e80_8f1f_4968_b51a_49ca9cb215dd(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, true)) blast::HitThing(self, other);
}

void vnx_Object_bulletExplosion1_Collision_c366bd95_2222_4351_a533_82fc7566d408(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, true)) blast::HitWall(self, other);
}

void vnx_Object_bulletExplosion1_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (blast::Damaging(self, true)) Run(vnx_Script_scrTypicalExplosionDamage, self, other);
}

void vnx_Object_bulletExplosion1_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion1_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_bulletExplosion1_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletExplosion1_Draw_0");
    Run(vnx_Script_drawFx, self, other);
}
