// The snake: falls to the floor and paces it, turning at walls and ledges.
#include "Walker.h"

using namespace gc;
using namespace game;

void vnx_Object_enmSnake_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnake_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 5);
    Set(self, var::money, 6);
    // xsp 0.5 starts it moving toward positive x, and grounded 1 makes it begin as if standing.
    Set(self, var::xsp, 0.5);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.25);
    BSet(self, builtin::image_speed, 0.25);
    Set(self, var::grounded, 1);
}

void vnx_Object_enmSnake_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnake_Step_0");
    // A time stop only freezes the animation. WalkerStep is skipped, so the snake does not move.
    if (GT(var::pTimeStop)) BSet(self, builtin::image_speed, 0);
    else WalkerStep(self, other, {8, 32, sprite::sprSnake, sprite::sprSnakeAir, true});
    // The death check runs whether or not time is stopped.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(sprite::sprSnakeDead), sound::sfxSnakeDeath);
}

void vnx_Object_enmSnake_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSnake_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmSnake_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Contact uses the same stompable handling as the rising shooter and the stationary shooter.
    Run(vnx_Script_typStompable, self, other);
}
