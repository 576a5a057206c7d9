// The aim angle that tilts the downward shots: left and right turn it (faster
// when turning back), with no direction it returns to straight down and snaps
// there below 2 degrees; the gun's limit bounds it.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrAimControl) {
    Trace trace("vnx_Script_scrAimControl");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    double aim = V(self, var::aimAngle);
    const double accl = GV(var::aimAngleAccl), dccl = GV(var::aimAngleDccl), limit = GV(var::aimAngleLimit);
    const bool left = GT(var::dLeft), right = GT(var::dRight);
    if (left) {
        aim -= accl;
        if (aim > 0) aim -= dccl;
    }
    if (right) {
        aim += accl;
        if (aim < 0) aim += dccl;
    }
    if (!left && !right) {
        if (aim != 0) aim -= dccl * Sign(aim);
        if (std::fabs(aim) < 2) aim = 0;
    }
    if (std::fabs(aim) > limit) aim = limit * Sign(aim);
    Set(self, var::aimAngle, aim);
    return result;
}
