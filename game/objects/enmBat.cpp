// The bat: perches under a ceiling or against a side wall until the player
// drops past it, its perch goes or a shot wakes it; then it flutters after
// the player with a jittered aim.
#include "Bat.h"

using namespace gc;
using namespace game;

namespace {
constexpr BatKind kBat{15, 12, true, sprite::sprBat, sprite::sprBatHit, true, -1};
}

void vnx_Object_enmBat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Create_0");
    BatCreate(self, other, kBat);
}

void vnx_Object_enmBat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Step_0");
    BatStep(self, other, kBat);
}

void vnx_Object_enmBat_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBat_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmBat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmBat.
void vnx_Object_enmBat_Collision_93cf4e4f_7b7f_a048_abf1_7f7615c53fc6(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushApart(self, other);
}

void vnx_Object_enmBat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
