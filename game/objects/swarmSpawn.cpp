// A swarm of three to six at one point, then nothing.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_swarmSpawn_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_swarmSpawn_Create_0");
    const double n = level::IRandomRange(self, 3, 6);
    for (int k = 0; k < int(n); ++k) Create(self, XOf(self), YOf(self), object::swarm);
    DestroySelf(self, other);
}
