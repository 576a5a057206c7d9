// The shop's sign: its first frame, still.
#include "PickupCode.h"

using namespace gc;
using namespace game;

void vnx_Object_shopSign_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopSign_Create_0");
    BSet(self, builtin::image_speed, 0);
}
