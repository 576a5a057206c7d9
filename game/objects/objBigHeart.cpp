// A heart balloon placed in a room, culled far outside the view.
#include "BalloonCode.h"

using namespace gc;
using namespace game;

// Declares the scrOutofview script that Step_2 runs for the culling.
GAME_SCRIPT(scrOutofview);

void vnx_Object_objBigHeart_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objBigHeart_Create_0");
    BalloonCreate(self);
}

void vnx_Object_objBigHeart_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objBigHeart_Step_0");
    BalloonStep(self);
}

void vnx_Object_objBigHeart_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBigHeart_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_objBigHeart_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Overlapping an instance of this collision id bursts the balloon through BalloonBurst.
    BalloonBurst(self, other);
}

// This collision event exists but does nothing beyond the trace.
void vnx_Object_objBigHeart_Collision_a2e6b35d_c8e0_0fb1_af9e_c8c0959e3d8b(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_objBigHeart_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBigHeart_Draw_0");
    BalloonDraw(self, other);
}
