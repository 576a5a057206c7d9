// The squid: rises through the view in kicks, each with its sound and a bubble
// blown out behind; above the view it turns upside down, flashes a warning
// and dives back down trailing ink, until it is far below the view.
#include "WaterEnemy.h"

using namespace gc;
using namespace game;

void vnx_Object_enmSquid_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Create_0");
    SquidCreate(self, other, B(self, builtin::sprite_index), true, 10);
}

void vnx_Object_enmSquid_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSquid_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmSquid_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Alarm_1");
    SquidDive(self, other);
}

void vnx_Object_enmSquid_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Alarm_2");
    SquidInkTimer(self, other);
}

void vnx_Object_enmSquid_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Step_0");
    SquidStep(self, other);
}

void vnx_Object_enmSquid_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSquid_Other_7");
    SquidCycleEnd(self);
}

void vnx_Object_enmSquid_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmSquid_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_enmSquid_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSquid_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
