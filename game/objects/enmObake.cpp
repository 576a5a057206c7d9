// The ghost: half of them first rise (or drop) to a little below the player,
// then open with a puff and home on the player through walls, never leaving
// the shaft. A shot pushes it backwards.
#include "Obake.h"

using namespace gc;
using namespace game;

namespace {
constexpr ObakeKind kGhost{70, 20, sprite::sprObakeAscend, sprite::sprObake, false, 36, 96, 8};
}

void vnx_Object_enmObake_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmObake_Create_0");
    ObakeCreate(self, other, kGhost);
}

void vnx_Object_enmObake_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmObake_Step_0");
    ObakeStep(self, other, kGhost);
}

void vnx_Object_enmObake_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmObake_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmObake_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmObake_Step_2");
    ObakeCull(self, other);
}

// Collision with subparentEnemy: the heading wavers.
void vnx_Object_enmObake_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmObake_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
