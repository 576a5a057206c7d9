// A shop layout with fixed places: a table and three glass cases.
#include "PickupCode.h"

using namespace gc;
using namespace game;

void vnx_Object_shopMenu_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopMenu_Create_0");
    const double y = B(self, builtin::y);
    Create(self, 272, y, object::shopTable);
    *I(self, var::glassCase1) = Create(self, 253, 231, object::shopCase);
    *I(self, var::glassCase2) = Create(self, 272, 231, object::shopCase);
    *I(self, var::glassCase3) = Create(self, 291, 231, object::shopCase);
}
