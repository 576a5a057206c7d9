// The trailer room's camera stop: the camera's point stays above the marker
// until the player touches it, then follows the player down.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_trailerEndsetter_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_trailerEndsetter_Create_0");
    SValue* camera = I(self, var::myCam);
    *camera = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    // Without a camera there is nothing to hold.
    if (CInstance* cam = Inst(*camera)) I(cam, var::roomEnd)->SetReal(Real(BuiltinGet(self, builtin::y)) - 160);
}

void vnx_Object_trailerEndsetter_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (CInstance* cam = Inst(*I(self, var::myCam))) I(cam, var::roomEnd)->SetReal(-1);
    Call(self, other, func::instance_destroy);
}
