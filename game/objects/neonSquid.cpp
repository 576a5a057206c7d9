// The neon squid, a minion of the final boss: the squid in neon. Every one
// starts its cycle on the first frame, so squids made together kick together;
// stunned and dead it looks like the ordinary squid.
#include "WaterEnemy.h"

using namespace gc;
using namespace game;

void vnx_Object_neonSquid_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Create_0");
    SquidCreate(self, other, sprite::sprNeonSquid, false, 1);
}

void vnx_Object_neonSquid_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonSquid_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_neonSquid_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Alarm_1");
    SquidDive(self, other);
}

void vnx_Object_neonSquid_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Alarm_2");
    SquidInkTimer(self, other);
}

void vnx_Object_neonSquid_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Step_0");
    SquidStep(self, other);
}

void vnx_Object_neonSquid_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonSquid_Other_7");
    SquidCycleEnd(self);
}

void vnx_Object_neonSquid_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_neonSquid_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_neonSquid_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSquid_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
