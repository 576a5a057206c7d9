// The guntle's bubble: thrown sideways, it slows, drifts up and rises ever
// faster on screen; one hit and it is gone, without gem or corpse. Half are
// red, and a red one also hurts whoever touches it.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_guntleBubble_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_guntleBubble_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 1);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::xsp, RandomRange(self, -3, 3));
    Set(self, var::ysp, RandomRange(self, -0.75, -0.5));
    BSet(self, builtin::image_speed, 0);
    const bool red = Truth(R(Choose(self, {R(0), R(1)})));
    Set(self, var::red, red ? 1 : 0);
    if (red) BSet(self, builtin::sprite_index, sprite::sprRedBall);
}

// It keeps moving through a time stop.
void vnx_Object_guntleBubble_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_guntleBubble_Step_0");
    const double xsp = V(self, var::xsp);
    Set(self, var::xsp, Greater(std::fabs(xsp), 0.025) ? xsp * 0.95 : 0);
    if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) Set(self, var::ysp, V(self, var::ysp) - 0.01);
    else Set(self, var::xsp, 0);
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    RoundPosition(self);
    if (!Greater(V(self, var::ehp), 0)) Destroy(self);
}

void vnx_Object_guntleBubble_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_guntleBubble_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Touching bubbles shift each other sideways only.
void vnx_Object_guntleBubble_Collision_3e4ce5c5_7368_2c06_bf96_f4a8cd7b2168(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    const double away = Real(Call(self, other, func::point_direction, {R(X(other)), R(Y(other)), R(X(self)), R(Y(self))}));
    const double push = Same(X(self), X(other)) ? IRandomRange(self, -1, 1) : 1;
    Set(self, var::xx, V(self, var::xx) + Real(Call(self, other, func::lengthdir_x, {R(push), R(away)})));
}

// Any bubble can be stomped; a red one hurts on every touch, stomped or not.
void vnx_Object_guntleBubble_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Truth(Call(self, other, func::instance_exists, {R(object::objPlayer_n)}))) return;  // no player, no stomp
    Run(vnx_Script_typStompable, self, other);
    if (T(self, var::red)) HurtPlayer(self, other);
}
