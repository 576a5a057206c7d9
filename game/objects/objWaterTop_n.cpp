// The surface cell of a pool: at its first end of step it fills the column
// below itself with deep water down to the first wall (at most to the room's
// bottom edge), takes the look of its ends, and under a wall becomes deep
// water itself.
#include "LevelObjectCode.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

using namespace gc;
using namespace game;

void vnx_Object_objWaterTop_n_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objWaterTop_n_Create_0");
    Set(self, var::initialCheck, 0);
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_objWaterTop_n_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWaterTop_n_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_objWaterTop_n_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWaterTop_n_Step_2");
    if (T(self, var::initialCheck)) return;
    const double x = XOf(self), y = YOf(self);
    // With no wall below the fill would never end: the room's bottom edge ends it.
    const double bottom = Room_Current ? Room_Current->m_height : 0;
    for (Set(self, var::i, 16); !FoundId(LineHit(self, x, y, x, y + V(self, var::i), object::parentWall));
         Set(self, var::i, V(self, var::i) + 16)) {
        if (Greater(y + V(self, var::i), bottom)) break;
        Create(self, x, y + V(self, var::i), object::objWaterUnder_n);
    }
    if (Meets(self, x + 8, y, object::parentWall)) BSet(self, builtin::image_index, 1);
    else if (Meets(self, x - 8, y, object::parentWall)) BSet(self, builtin::image_index, 0);
    else BSet(self, builtin::image_index, Real(Pick(self, {R(2), R(3)})));
    Set(self, var::initialCheck, 1);
    if (Meets(self, x, y - 8, object::objWall_n)) {
        DestroySelf(self, other);
        Create(self, x, y, object::objWaterUnder_n);
    }
}
