// The neon swimmer: the water swimmer in neon, a minion of the final boss. Its
// heading is never brought back from below 0, and it turns away from the
// standard swimmers it overlaps even while time stands.
#include "WaterEnemy.h"

using namespace gc;
using namespace game;

namespace {
const SwimmerPoses kPoses{sprite::sprNeonMohawk6, sprite::sprNeonMohawk9, sprite::sprNeonMohawk8, sprite::sprNeonMohawk3,
                          sprite::sprNeonMohawk2};
}

void vnx_Object_neonMohawk_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonMohawk_Create_0");
    SwimmerCreate(self, other, kPoses);
}

void vnx_Object_neonMohawk_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonMohawk_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_neonMohawk_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonMohawk_Alarm_2");
    SwimmerDriftChange(self);
}

void vnx_Object_neonMohawk_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonMohawk_Step_0");
    SwimmerStep(self, other, false);
}

void vnx_Object_neonMohawk_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonMohawk_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmMohawkmon (only the standard swimmer, in a time stop too).
void vnx_Object_neonMohawk_Collision_6ebc1d3d_6c93_4d26_89f8_b06decc33fd4(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    SwimmerTurnAway(self, other);
}

void vnx_Object_neonMohawk_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_neonMohawk_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonMohawk_Draw_0");
    SwimmerDraw(self, other, kPoses);
}
