// A thin block of rubble in the ruin room, one of its two looks at random.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_ruinBlock_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ruinBlock_Create_0");
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("thin");
    BSet(self, builtin::image_index, RandomInt(self, B(self, builtin::image_number) - 1));
    BSet(self, builtin::image_speed, 0);
}
