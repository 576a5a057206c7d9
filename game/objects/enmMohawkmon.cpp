// The water swimmer: swims in strokes, homes on the player while level with
// or above it and drifts on a curving path below it, now and then turning
// straight up. It bounces off walls, turns away from other swimmers and is
// drawn in the pose of its heading.
#include "WaterEnemy.h"

using namespace gc;
using namespace game;

namespace {
const SwimmerPoses kPoses{sprite::sprMohawk6, sprite::sprMohawk9, sprite::sprMohawk8, sprite::sprMohawk3, sprite::sprMohawk2};
}

void vnx_Object_enmMohawkmon_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmMohawkmon_Create_0");
    SwimmerCreate(self, other, kPoses);
}

void vnx_Object_enmMohawkmon_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmMohawkmon_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmMohawkmon_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmMohawkmon_Alarm_2");
    SwimmerDriftChange(self);
}

void vnx_Object_enmMohawkmon_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmMohawkmon_Step_0");
    SwimmerStep(self, other, true);
}

void vnx_Object_enmMohawkmon_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmMohawkmon_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmMohawkmon: swimmers crowding together fan out, but not
// while time stands.
void vnx_Object_enmMohawkmon_Collision_6ebc1d3d_6c93_4d26_89f8_b06decc33fd4(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!GT(var::pTimeStop)) SwimmerTurnAway(self, other);
}

void vnx_Object_enmMohawkmon_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmMohawkmon_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmMohawkmon_Draw_0");
    SwimmerDraw(self, other, kPoses);
}
