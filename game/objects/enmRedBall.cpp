// The red eyeball: accelerates only while on screen, brakes hard when the
// player gets behind it, bounces off walls, trails red droplets and hurts on
// any touch. Its eye looks toward the player.
#include "RedBall.h"

using namespace gc;
using namespace game;

namespace {
constexpr RedBallKind kBall{30, 20, 0.1, 1.2, sprite::sprRedBall, false};
}

void vnx_Object_enmRedBall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Create_0");
    RedBallCreate(self, other, kBall);
}

void vnx_Object_enmRedBall_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Step_0");
    RedBallStep(self, other, kBall);
}

void vnx_Object_enmRedBall_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Alarm_0");
    RedBallTrail(self, other);
}

void vnx_Object_enmRedBall_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmRedBall_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmRedBall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Step_2");
    RedBallCull(self, other);
}

// Collision with enmRedBall: the heading wavers while they overlap.
void vnx_Object_enmRedBall_Collision_461aabff_9119_fee1_c438_d3c8b501ba95(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmRedBall_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

void vnx_Object_enmRedBall_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmRedBall_Draw_0");
    RedBallDraw(self, other, kBall);
}
