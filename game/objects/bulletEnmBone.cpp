// The skeleton's bone: lobbed on a gravity arc, spinning, it can be shot down
// (its hit points are lowered by player bullets and explosions) and breaks on
// walls and on the player. A time stop freezes it and makes it harmless.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletEnmBone_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletEnmBone_Create_0");
    event_inherited_native(self, other);
    Set(self, var::xsp, RandomRange(self, 0.5, 2));
    Set(self, var::ysp, RandomRange(self, -4, -1));
    Set(self, var::ugrav, 0.1);
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    Set(self, var::imgSp, RandomRange(self, 0.05, 0.5));
    Set(self, var::objHp, 1);
    Set(self, var::active, 1);
}

void vnx_Object_bulletEnmBone_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletEnmBone_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        PlaceAtSubPixel(self);
        // Shot down: it breaks on its next step in which time flows.
        if (!Greater(V(self, var::objHp), 0) && T(self, var::active)) {
            BSet(self, builtin::image_speed, 0);
            BSet(self, builtin::mask_index, sprite::noMask);
            Set(self, var::xsp, 0);
            Set(self, var::ysp, 0);
            Set(self, var::active, 0);
            DestroySelf(self, other);
            SmokePuff(self, other);
        }
    }
    if (!InView(self, other, 0, 0, 0)) DestroySelf(self, other);
}

void vnx_Object_bulletEnmBone_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    DestroySelf(self, other);
    SmokePuff(self, other);
}

void vnx_Object_bulletEnmBone_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!T(self, var::active)) return;
    if (!GT(var::pTimeStop)) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    SmokePuff(self, other);
    DestroySelf(self, other);
}

void vnx_Object_bulletEnmBone_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletEnmBone_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
