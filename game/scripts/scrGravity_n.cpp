// The player's gravity for the frame: the area, the water and the play style
// choose the pull and the terminal speed; a balloon lowers the terminal speed.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrGravity_n) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrGravity_n");
    result.SetReal(0);
    double maxGrav = GV(var::maxgrav), grav = GV(var::grav);
    if (Same(GV(var::area), 4)) maxGrav = 6;  // limbo: no water rule
    else if (GT(var::gInWater)) maxGrav = 6, grav /= 1.4;
    else if (Same(GV(var::playStyle), 3)) grav /= 1.5;
    if (Real(*G(var::ballooning)) != 0) maxGrav -= 1;
    Set(self, var::finalMaxgrav, maxGrav);
    Set(self, var::finalGrav, grav);
    const double ysp = V(self, var::ysp) + grav;
    Set(self, var::ysp, AtLeast(ysp, maxGrav) ? maxGrav : ysp);
    return result;
}
