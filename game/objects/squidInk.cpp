// A puff of squid ink: drifts off along the heading its squid gave it,
// slowing by 5 % a step, plays its puff once and is gone. It touches nothing.
#include "../scripts/EnemyCode.h"

GAME_SCRIPT(action_kill_object);

using namespace gc;
using namespace game;

void vnx_Object_squidInk_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_squidInk_Create_0");
    Set(self, var::imgSp, RandomRange(self, 0.15, 0.2));
    BSet(self, builtin::sprite_index, sprite::sprFxPoisonSmoke);
    Set(self, var::scale, RandomRange(self, 0.2, 1));
    BSet(self, builtin::image_xscale, V(self, var::scale));
    BSet(self, builtin::image_yscale, V(self, var::scale));
    BSet(self, builtin::mask_index, sprite::maskCircleS);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    BSet(self, builtin::direction, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::movesp, 1);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::allSet, 0);
}

void vnx_Object_squidInk_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_squidInk_Step_0");
    if (Frozen(self, other)) {
        BSet(self, builtin::image_speed, 0);
        return;
    }
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    // The puff plays from its first frame once time first runs for it.
    if (!T(self, var::allSet)) {
        Set(self, var::allSet, 1);
        BSet(self, builtin::image_index, 0);
    }
    const double speed = V(self, var::movesp), heading = B(self, builtin::direction);
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(speed), R(heading)})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(speed), R(heading)})));
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    RoundPosition(self);
    Set(self, var::movesp, speed * 0.95);
}

void vnx_Object_squidInk_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_squidInk_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_squidInk_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
