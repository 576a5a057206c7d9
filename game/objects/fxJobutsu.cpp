// A corpse dissolving: its creator gives the explosion sprite; the pass ends as
// its parent's does.
#include "FxCode.h"

using namespace gc;
using namespace game;

void vnx_Object_fxJobutsu_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxJobutsu_Create_0");
    SetBuiltin(self, builtin::image_speed, 0.3);
}
