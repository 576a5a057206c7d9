// The parent of everything that lives: alive until something clears the flag.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentLife_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentLife_Create_0");
    Set(self, var::alive, 1);
}
