// The neon bat, a minion of the final boss: the bat awake from its first
// step, with no stunned look and a drop of 10 gems' worth whatever its
// `money` says. It turns away only from standard bats.
#include "Bat.h"

using namespace gc;
using namespace game;

namespace {
constexpr BatKind kBat{2, 10, false, sprite::sprNeonBat, -1, false, 10, true};
}

void vnx_Object_neonBat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonBat_Create_0");
    BatCreate(self, other, kBat);
}

void vnx_Object_neonBat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonBat_Step_0");
    BatStep(self, other, kBat);
}

void vnx_Object_neonBat_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonBat_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_neonBat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonBat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmBat.
void vnx_Object_neonBat_Collision_93cf4e4f_7b7f_a048_abf1_7f7615c53fc6(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushApart(self, other);
}

void vnx_Object_neonBat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
