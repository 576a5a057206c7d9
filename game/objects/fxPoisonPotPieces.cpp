// Debris of a broken poison pot: it falls, bounces and can be kicked like the
// other debris, and is gone 30 steps after it is made.
#include "DebrisCode.h"

using namespace gc;
using namespace game;

namespace {
// One constant feeds DebrisCreate, DebrisStep and DebrisKick, so changing it alters how the piece
// is made, moves and reacts to a kick all at once.
constexpr DebrisKind kKind = {0.1, 15, 7, 8, false};
}

void vnx_Object_fxPoisonPotPieces_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Create_0");
    // The horizontal speed is drawn into a local first so that the two random draws happen in a
    // fixed order; C++ does not fix the order in which arguments are evaluated.
    const double xsp = RandomRange(self, -2, 2);
    DebrisCreate(self, kKind, xsp, RandomRange(self, -0.5, 1), true, 30);
}

// Create arms no alarm directly. These three handlers only remove the piece or flip the
// dissapearing and noTouch flags when their timers run out.
void vnx_Object_fxPoisonPotPieces_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Alarm_0");
    Destroy(self);
}
void vnx_Object_fxPoisonPotPieces_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Alarm_1");
    SetVar(self, var::dissapearing, 1);
}
void vnx_Object_fxPoisonPotPieces_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Alarm_2");
    SetVar(self, var::noTouch, 0);
}

// All falling and bouncing is handed to DebrisStep, using the same kKind that Create used.
void vnx_Object_fxPoisonPotPieces_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Step_0");
    DebrisStep(self, kKind);
}

// The kick response uses the same kKind as the motion, so a kicked piece keeps the falling
// behaviour it was made with.
void vnx_Object_fxPoisonPotPieces_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    DebrisKick(self, kKind);
}

// The shared debris drawing also receives other, which it may need for view or target queries.
void vnx_Object_fxPoisonPotPieces_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxPoisonPotPieces_Draw_0");
    DebrisDraw(self, other);
}
