// The one-way platform of the levels, in the area's wall image.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objThinPlatform_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objThinPlatform_Create_0");
    *I(self, var::material) = SValue::String("thin");
    // The platform borrows the global wallTile sprite and holds frame 23 with no animation.
    BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, *G(var::wallTile));
    BSet(self, builtin::image_index, 23);
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_objThinPlatform_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objThinPlatform_Step_2");
    // scrOutofview runs at every end step.
    Run(vnx_Script_scrOutofview, self, other);
}
