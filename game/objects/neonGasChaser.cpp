// The neon chasing cloud, a minion of the final boss: the chasing cloud with
// twice the hit points, every puff ringed by a one-pixel red rim, and its
// light shown until it has wholly dissolved.
#include "../enemies/GasChasers.h"

using namespace gc;
using namespace game;

namespace {
ChaserKind Kind() {
    ChaserKind k;
    k.ehp = 20;
    k.hitSound = sound::sfxDarksoulHit;
    k.death.sound = sound::sfxDarksoulDeath;
    k.look.centreDiscs = true;
    k.look.spriteOnTop = true;
    k.look.innerDivisor = 1;
    k.look.innerInset = 1;
    k.look.shadeLast = true;
    return k;
}
const ChaserKind kKind = Kind();
}  // namespace

void vnx_Object_neonGasChaser_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonGasChaser_Create_0");
    ChaserCreate(self, other, kKind);
}

void vnx_Object_neonGasChaser_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonGasChaser_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_neonGasChaser_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonGasChaser_Step_0");
    ChaserStep(self, other, kKind);
}

void vnx_Object_neonGasChaser_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonGasChaser_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy.
void vnx_Object_neonGasChaser_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    ChaserTouchesEnemy(self);
}

// Collision with objPlayer_n: only a living cloud hurts.
void vnx_Object_neonGasChaser_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    ChaserTouchesPlayer(self, other);
}

void vnx_Object_neonGasChaser_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonGasChaser_Draw_0");
    ChaserDraw(self, other, kKind);
}
