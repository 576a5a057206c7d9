// One-way platforms: a plain "thin" surface unless the child names its own.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentThinwall_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentThinwall_Create_0");
    *I(self, var::material) = SValue::String("thin");
}
