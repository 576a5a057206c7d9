// A pocket of air: 3 oxygen for every step the player touches it, up to 100.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_airPocket_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
    GSet(var::oxygen, GV(var::oxygen) + 3);
    if (Greater(GV(var::oxygen), 100)) GSet(var::oxygen, 100);
}
