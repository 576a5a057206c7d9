// The limbo chaser: a sturdier, slower chasing cloud with a random start
// speed; it is knocked back silently, dies with a plip and shows calm eyes
// without a shade light.
#include "../enemies/GasChasers.h"

using namespace gc;
using namespace game;

namespace {
ChaserKind Kind() {
    ChaserKind k;
    k.ehp = 20;
    k.randomStart = true;
    k.death.plip = true;
    k.look.centreDiscs = true;
    k.look.spriteOnTop = true;
    return k;
}
const ChaserKind kKind = Kind();
}  // namespace

void vnx_Object_limboChaser_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboChaser_Create_0");
    ChaserCreate(self, other, kKind);
}

void vnx_Object_limboChaser_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_limboChaser_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_limboChaser_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboChaser_Step_0");
    ChaserStep(self, other, kKind);
}

void vnx_Object_limboChaser_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboChaser_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy.
void vnx_Object_limboChaser_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    ChaserTouchesEnemy(self);
}

// Collision with objPlayer_n.
void vnx_Object_limboChaser_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    ChaserTouchesPlayer(self, other);
}

void vnx_Object_limboChaser_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboChaser_Draw_0");
    ChaserDraw(self, other, kKind);
}
