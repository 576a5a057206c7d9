// The surface rooms' invisible barriers.
#include "WallDress.h"

using namespace gc;
using namespace game;

void vnx_Object_objInvisWall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objInvisWall_Create_0");
    // The parent's setup runs first; the material is then set to "rock".
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("rock");
}
void vnx_Object_objInvisWall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objInvisWall_Step_2");
    // Each step it runs scrOutofview, as the dead body also does.
    Run(vnx_Script_scrOutofview, self, other);
}
