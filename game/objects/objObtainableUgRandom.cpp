// An upgrade pickup that picks its row at random among those the player can
// still gain, a rice ball when 51 draws find none.
#include <algorithm>

#include "Code/Code_Convert.h"
#include "PickupCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objObtainableUgRandom_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objObtainableUgRandom_Create_0");
    event_inherited_native(self, other);
    Set(self, var::tries, 0);
    SValue* ug = G(var::ug);
    for (;;) {
        *I(self, var::whichUg) = Call(self, other, func::irandom, {*G(var::ugCount)});
        const int32_t row = std::clamp(Real_TruncToInt32(V(self, var::whichUg)), 0, 66999) * 32000;
        if (Value_Compare(At(ug, row + 1), At(ug, row + 4), 0, g_CompareEpsilon) < 0) break;
        Set(self, var::tries, V(self, var::tries) + 1);
        if (Greater(V(self, var::tries), 50)) {
            Set(self, var::whichUg, 100);
            break;
        }
    }
}
