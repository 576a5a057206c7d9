// The white jelly: drifts after the player, turning very slowly, faster while
// heading downwards. It leaves no corpse.
#include "Jelly.h"

using namespace gc;
using namespace game;

namespace {
// The white jelly's motion comes from JellyCreate and JellyStep, both reading this one kJelly. The
// object's own events end hit-stun, push away other enemies, hand the player touch to typStompable
// and leave drawing to JellyDraw.
constexpr JellyKind kJelly{25, 6, 3, true, sprite::sprEnmWhiteJelly, sprite::sprEnmJellyHit};
}

void vnx_Object_enmWhiteJelly_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWhiteJelly_Create_0");
    // The same kJelly goes to JellyStep, so changing it alters both setup and motion.
    JellyCreate(self, other, kJelly);
}

void vnx_Object_enmWhiteJelly_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWhiteJelly_Step_0");
    JellyStep(self, other, kJelly);
}

void vnx_Object_enmWhiteJelly_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmWhiteJelly_Alarm_1");
    // Alarm_1 is the only place here that clears hitStun.
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmWhiteJelly_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWhiteJelly_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy.
void vnx_Object_enmWhiteJelly_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Overlapping enemies are pushed apart rather than left stacked.
    PushApart(self, other);
}

void vnx_Object_enmWhiteJelly_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_enmWhiteJelly_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWhiteJelly_Draw_0");
    JellyDraw(self, other);
}
