// A cell of deep water in one of its eight looks.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objWaterUnder_n_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objWaterUnder_n_Create_0");
    Set(self, var::initialCheck, 0);
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, RandomInt(self, 7));
}

void vnx_Object_objWaterUnder_n_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWaterUnder_n_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
}
