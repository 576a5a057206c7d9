// The bottom of a room or level: the camera never aims lower than 176 pixels
// above it. Without a camera yet there is nothing to limit.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_roomEndSetter_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_roomEndSetter_Create_0");
    SValue* camera = I(self, var::myCam);
    *camera = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    CInstance* found = Instance_IdMap.Find(camera->ToInt32());
    if (!found || Real(*camera) < 0) return;
    I(found, var::roomEnd)->SetReal(Real(BuiltinGet(self, builtin::y)) - 176);
}
