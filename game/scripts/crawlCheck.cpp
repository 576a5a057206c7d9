// crawlCheck(px, py, size): 1 when a wall's box meets the square of that
// size around the point, moved one pixel to the right of the caller's
// direction of travel.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(crawlCheck) {
    Trace trace("vnx_Script_crawlCheck");
    *I(self, var::posx) = Arg(argc, argv, 0);
    *I(self, var::posy) = Arg(argc, argv, 1);
    const double side = B(self, builtin::direction) - 90;
    Set(self, var::bcx, Real(Call(self, other, func::lengthdir_x, {R(1), R(side)})));
    Set(self, var::bcy, Real(Call(self, other, func::lengthdir_y, {R(1), R(side)})));
    Set(self, var::boxSize, Real(Arg(argc, argv, 2)) / 2);
    const double px = V(self, var::posx), py = V(self, var::posy), half = V(self, var::boxSize);
    const double bcx = V(self, var::bcx), bcy = V(self, var::bcy);
    const SValue found = Call(self, other, func::collision_rectangle,
                              {R(px - half + bcx), R(py - half + bcy), R(px + half + bcx), R(py + half + bcy),
                               R(object::parentWall), R(0), R(0)});
    result.SetReal(Real(found) >= 100000 ? 1 : 0);
    return result;
}
