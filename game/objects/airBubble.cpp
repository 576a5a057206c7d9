// A large bubble: one touch fills the player's air, and it is gone.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_airBubble_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GSet(var::oxygen, GV(var::oxygen) + 100);
    if (Greater(GV(var::oxygen), 100)) GSet(var::oxygen, 100);
    DestroySelf(self, other);
}
