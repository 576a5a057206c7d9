// The latching crawl the clinging crawlers share: the probe for a wall to
// cling to, the fall while they cling to nothing, and the crawl tick that
// carries them one step along a face and around its corners.
#pragma once
#include <cmath>

#include "../scripts/EnemyCode.h"
#include "../scripts/ViewRect.h"

namespace gc {

// The values after the parent's Create and the sprites: latched from the
// start, a crawl sense drawn for life, the first crawl tick two steps on.
inline void LatchBasics(CInstance* self, double ehp, double money) {
    using namespace game;
    Set(self, var::ehp, ehp);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::clockwise, Choose(self, {R(1), R(-1)}));
    Set(self, var::movesp, 1);
    Set(self, var::movedir, 0);
    Set(self, var::framespeed, 2);
    SetAlarm(self, 0, 2);
    Set(self, var::xsp, Real(Call(self, self, func::lengthdir_x, {R(1), R(0)})));
    Set(self, var::ysp, Real(Call(self, self, func::lengthdir_y, {R(1), R(0)})));
    Set(self, var::allSet, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, money);
    Set(self, var::imgSp, V(self, var::clockwise) * 0.2);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    Set(self, var::latched, 1);
}

// The wall side (movedir) as a quarter turn: 0 below, 1 right, 2 above, 3 left.
inline int Quarter(double movedir) { return ((int(std::lround(movedir / 90)) % 4) + 4) % 4; }
// The pixel toward the wall on each side, and the way a clockwise crawler
// moves with the wall there (counter-clockwise it moves the other way).
constexpr int kSideX[4] = {0, 1, 0, -1}, kSideY[4] = {1, 0, -1, 0};
constexpr int kAlongX[4] = {1, 0, -1, 0}, kAlongY[4] = {0, -1, 0, 1};

// Steps 1 to 6 of the Step: the freeze (alarm 1 held), the probe once, the
// fall while unlatched, the rounded place and the angle, and the flash that
// runs in a time stop too.
inline void LatchStep(CInstance* self, CInstance* other) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        Run(vnx_Script_alarmStop, self, other, {R(1)});
    } else {
        RestoreImageSpeed(self);
        if (!T(self, var::allSet)) {
            const double xx = V(self, var::xx), yy = V(self, var::yy);
            // Below first, then right, left and above: the first wall found wins.
            static constexpr int order[4] = {0, 1, 3, 2};
            for (int q : order) {
                if (Real(Call(self, other, func::collision_point,
                              {R(xx + 16 * kSideX[q]), R(yy + 16 * kSideY[q]), R(object::parentWall), R(0), R(0)})) < 100000)
                    continue;
                Set(self, var::movedir, 90 * q);
                if (q != 0) BSet(self, builtin::image_angle, 90 * q);
                Set(self, var::xx, xx + 5 * kSideX[q]);
                Set(self, var::yy, yy + 5 * kSideY[q]);
                Set(self, var::latched, 1);
                break;
            }
            Set(self, var::allSet, 1);
        }
        if (!T(self, var::latched)) {
            double ysp = V(self, var::ysp) + GV(var::grav);
            const double bottomline = ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight);
            Set(self, var::bottomline, bottomline);
            if (Greater(Y(self), bottomline)) ysp = Less(Y(self), bottomline + 64) ? 8 : 0;
            Set(self, var::ysp, ysp);
            Set(self, var::movedir, 0);
            Set(self, var::xsp, 0);
            Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
            if (Same(V(self, var::ycollision), 1)) {
                Set(self, var::ysp, 0);
                Set(self, var::latched, 1);
            }
            Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
            Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        }
        RoundPosition(self);
        BSet(self, builtin::image_angle, V(self, var::movedir));
    }
    HitFlash(self, 1);
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::damageSpr) : V(self, var::normalSpr));
}

// Steps 2 to 5 of the crawl tick: at most one corner rule, the step along the
// (new) wall side, letting go when no diagonal neighbour touches a wall, the move.
inline void CrawlTick(CInstance* self) {
    using namespace game;
    const double xx = V(self, var::xx), yy = V(self, var::yy), movesp = V(self, var::movesp);
    const int sense = T(self, var::clockwise) ? 1 : -1;
    int q = Quarter(V(self, var::movedir));
    auto wall = [&](double x, double y) { return Meets(self, x, y, object::parentWall); };
    if (!wall(xx + kSideX[q], yy + kSideY[q])) {
        q = (q + 4 - sense) % 4;  // around the outside corner, toward where the wall was
    } else if (wall(xx + sense * kAlongX[q] * movesp, yy + sense * kAlongY[q] * movesp)) {
        q = (q + 4 + sense) % 4;  // the wall ahead becomes the wall side
    }
    Set(self, var::movedir, 90 * q);
    const double xsp = sense * kAlongX[q] * movesp, ysp = sense * kAlongY[q] * movesp;
    Set(self, var::xsp, xsp);
    Set(self, var::ysp, ysp);
    if (!wall(xx + 1, yy + 1) && !wall(xx - 1, yy - 1) && !wall(xx + 1, yy - 1) && !wall(xx - 1, yy + 1))
        Set(self, var::latched, 0);
    Set(self, var::xx, xx + xsp);
    Set(self, var::yy, yy + ysp);
}

}  // namespace gc
