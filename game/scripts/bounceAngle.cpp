// Mirrors a bullet's direction at the wall its step meets: on the horizontal
// axis, the vertical one, or both at a corner.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bounceAngle) {
    (void)argc, (void)argv, (void)other;
    Trace trace("vnx_Script_bounceAngle");
    result.SetReal(0);
    const double x = XOf(self), y = YOf(self);
    const double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    // Both flags are cleared on every call, so a flag left from an earlier step cannot cause a
    // bounce.
    Set(self, var::xcollision, 0);
    Set(self, var::ycollision, 0);
    // The vertical step is tested only when the horizontal one misses, so this part sets at most
    // one flag.
    if (FoundId(LineHit(self, x, y, x + xsp, y, object::subparentSolidWall))) Set(self, var::xcollision, Sign(xsp));
    else if (FoundId(LineHit(self, x, y, x, y + ysp, object::subparentSolidWall))) Set(self, var::ycollision, Sign(ysp));
    // The diagonal test can set both flags even when neither axis alone met a wall, which is the
    // corner case.
    if (FoundId(LineHit(self, x, y, x + xsp, y + ysp, object::subparentSolidWall))) {
        Set(self, var::xcollision, Sign(xsp));
        Set(self, var::ycollision, Sign(ysp));
    }
    const double xc = V(self, var::xcollision), yc = V(self, var::ycollision);
    if (Same(xc, 0) && Same(yc, 0)) return result;
    if (!Same(xc, 0)) {
        Set(self, var::xsp, 0);
        const double dir = V(self, var::bDir);
        // Mirrors about the vertical axis: 30 becomes 150, and 200 becomes 340 through 540 - dir.
        Set(self, var::bDir, Greater(dir, 180) ? 540 - dir : 180 - dir);
    }
    if (!Same(yc, 0)) {
        Set(self, var::ysp, 0);
        const double dir = V(self, var::bDir);
        // From just above 90 up to 270 the mirror is 360 - dir, so 135 becomes 225; outside that
        // range the sign of the vertical flag picks 720 - dir or -dir.
        if (Greater(dir, 90) && !Greater(dir, 270)) Set(self, var::bDir, 360 - dir);
        else Set(self, var::bDir, Same(yc, 1) ? 720 - dir : -dir);
    }
    return result;
}
