// The neon red ball, of the hard cavern and the final boss's first waves: the
// red eyeball quicker from the start, jostled by every enemy it overlaps.
#include "RedBall.h"

using namespace gc;
using namespace game;

namespace {
constexpr RedBallKind kBall{40, 10, 1, 1.5, sprite::sprNeonRedBall, true};
}

void vnx_Object_neonRedBall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedBall_Create_0");
    RedBallCreate(self, other, kBall);
}

void vnx_Object_neonRedBall_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedBall_Step_0");
    RedBallStep(self, other, kBall);
}

void vnx_Object_neonRedBall_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedBall_Alarm_0");
    RedBallTrail(self, other);
}

void vnx_Object_neonRedBall_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonRedBall_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_neonRedBall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedBall_Step_2");
    RedBallCull(self, other);
}

// Collision with subparentEnemy: the heading wavers while they overlap.
void vnx_Object_neonRedBall_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_neonRedBall_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

void vnx_Object_neonRedBall_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonRedBall_Draw_0");
    RedBallDraw(self, other, kBall);
}
