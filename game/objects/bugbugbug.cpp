// A cluster of five bugs at one point, then nothing.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bugbugbug_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bugbugbug_Create_0");
    for (int k = 0; k < 5; ++k) Create(self, XOf(self), YOf(self), object::enmBug);
    DestroySelf(self, other);
}
