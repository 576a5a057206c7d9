// A puff that keeps the velocity of its first step and, once more than 64
// pixels from where it started, brakes and fades out; a wall ends it at once.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

void vnx_Object_pooferBullet_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_pooferBullet_Create_0");
    BSet(self, builtin::sprite_index, sprite::sprPoof);
    EnemyBulletDefaults(self, 1.5, 1);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::ebDist, 64);
    Set(self, var::wallBound, 1);
    Set(self, var::disappearSp, 0.6);
}

void vnx_Object_pooferBullet_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_pooferBullet_Step_0");
    EnemyBulletAim(self);
    if (!GT(var::pTimeStop)) {
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    }
    PlaceAtSubPixel(self);
    // Far enough: the fade goes on even while time is stopped.
    const double far = Real(Call(self, self, func::point_distance,
                                 {BuiltinGet(self, builtin::xstart), BuiltinGet(self, builtin::ystart), R(XOf(self)), R(YOf(self))}));
    if (Greater(far, V(self, var::ebDist))) {
        Set(self, var::xsp, V(self, var::xsp) * 0.9);
        Set(self, var::ysp, V(self, var::ysp) * 0.9);
        BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::disappearSp));
    }
}

void vnx_Object_pooferBullet_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    EnemyBulletOnPlayer(self, other);
}

void vnx_Object_pooferBullet_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Same(V(self, var::wallBound), 1)) return;
    DestroySelf(self, other);
    SmokePuff(self, other);
}

void vnx_Object_pooferBullet_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_pooferBullet_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_pooferBullet_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_pooferBullet_Draw_0");
    Call(self, other, func::draw_self);
}
