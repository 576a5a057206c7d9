// The contact mover every moving object shares: it moves the caller up to the
// pixel where its speed would first meet the target and reports which axes
// met it. Speeds are left alone; stopping is the caller's decision.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

// One axis: steps whole pixels towards the target; a run as long as the speed
// without contact means the first test overshot (a thin target), so no move.
double StepTowards(CInstance* self, double speed, bool horizontal, double xx, double yy) {
    const double dir = Sign(speed);
    double moved = 0;
    Set(self, var::whileLimit, speed);
    Set(self, var::moveAmount, 0);
    for (;;) {
        const bool hit = horizontal ? Meets(self, xx + moved + dir, yy, V(self, var::checkTarget))
                                    : Meets(self, xx, yy + moved + dir, V(self, var::checkTarget));
        if (hit) break;
        moved += dir;
        if (AtLeast(std::fabs(moved), std::fabs(speed))) {
            moved = 0;
            break;
        }
    }
    Set(self, var::moveAmount, moved);
    return moved;
}

}  // namespace

// The mover; with stopAtWalls, the platform variant's diagonal rule: there a wall met on
// the way stops the step as well.
void Player_ContactMove(CInstance* self, int32_t target, bool stopAtWalls) {
    Set(self, var::checkTarget, target);
    const double xsp = V(self, var::xsp), ysp = V(self, var::ysp);
    double xx = V(self, var::xx), yy = V(self, var::yy);
    const double workx = Round(xx) + std::ceil(std::fabs(xsp)) * Sign(xsp);
    const double worky = Round(yy) + std::ceil(std::fabs(ysp)) * Sign(ysp);
    Set(self, var::workaroundx, workx);
    Set(self, var::workaroundy, worky);
    double xcol = 0, ycol = 0;
    if (Meets(self, workx, yy, target)) {
        xx = Round(xx);
        xx += StepTowards(self, xsp, true, xx, yy);
        xcol = Sign(xsp);
    }
    if (Meets(self, xx, worky, target)) {
        yy = Round(yy);
        yy += StepTowards(self, ysp, false, xx, yy);
        ycol = Sign(ysp);
    }
    if (xcol == 0 && ycol == 0 && Meets(self, workx, worky, target)) {
        yy = Round(yy);
        xx = Round(xx);
        Set(self, var::whileLimit, ysp);
        const double dx = Sign(xsp), dy = Sign(ysp);
        double mx = 0, my = 0;
        auto blocked = [&](double x, double y) {
            return Meets(self, x, y, target) || (stopAtWalls && Meets(self, x, y, object::parentWall));
        };
        for (;;) {
            if (blocked(xx + mx + dx, yy + my)) break;
            mx += dx;
            if (blocked(xx + mx, yy + my + dy)) break;
            my += dy;
            // Vertical steps run out first when the fall is the slower axis:
            // the move is then dropped, though both axes report contact.
            if (AtLeast(std::fabs(my), std::fabs(ysp))) {
                mx = my = 0;
                break;
            }
        }
        Set(self, var::xmoveAmount, mx);
        Set(self, var::ymoveAmount, my);
        yy += my;
        xx += mx;
        ycol = dy;
        xcol = dx;
    }
    Set(self, var::xx, xx);
    Set(self, var::yy, yy);
    Set(self, var::xcollision, xcol);
    Set(self, var::ycollision, ycol);
}

GAME_SCRIPT(scrCheckCollisionWith) {
    (void)other;
    Trace trace("vnx_Script_scrCheckCollisionWith");
    result.SetReal(0);
    Player_ContactMove(self, argc > 0 ? int32_t(Real(*argv[0])) : -4, false);
    return result;
}
