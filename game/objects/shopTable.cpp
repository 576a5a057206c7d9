// The shop's table: a metal wall under the glass cases.
#include "PickupCode.h"

using namespace gc;
using namespace game;

void vnx_Object_shopTable_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopTable_Create_0");
    *I(self, var::material) = SValue::String("metal");
}
