// The wall crawlers: they drop onto the first surface below them and then
// hug the outline of the wall blocks one pixel at a time, following outer
// corners round and turning at inner ones, so a crawler on a lone block
// circles it for ever. When no wall is left on any diagonal they let go.
#pragma once
#include "../scripts/EnemyCode.h"

namespace gc {

struct CrawlerKind {
    bool onlyInView;      // crawls and falls only while on screen
    bool turnsBothWays;   // has the counter-clockwise turn table as well
};

// One row of the turn table for a heading: where the surface is expected, the
// heading taken off an outer corner, the probe straight ahead and the heading
// taken at an inner corner.
struct CrawlTurn {
    double surfaceX, surfaceY, outer, aheadX, aheadY, inner;
};

inline bool CrawlTurnFor(bool clockwise, double movedir, double movesp, CrawlTurn& turn) {
    const double headings[4] = {0, 90, 180, 270};
    const double aheadX[4] = {movesp, 0, -movesp, 0}, aheadY[4] = {0, -movesp, 0, movesp};
    // Clockwise keeps the surface below while moving right; counter-clockwise is its mirror.
    const double cwSurfX[4] = {0, 1, 0, -1}, cwSurfY[4] = {1, 0, -1, 0};
    const double cwOuter[4] = {270, 0, 90, 180}, cwInner[4] = {90, 180, 270, 0};
    const double ccwOuter[4] = {90, 180, 270, 0}, ccwInner[4] = {270, 0, 90, 180};
    for (int k = 0; k < 4; ++k) {
        if (!Same(movedir, headings[k])) continue;
        const double side = clockwise ? 1 : -1;
        turn = {side * cwSurfX[k], side * cwSurfY[k], clockwise ? cwOuter[k] : ccwOuter[k], aheadX[k], aheadY[k],
                clockwise ? cwInner[k] : ccwInner[k]};
        return true;
    }
    return false;
}

// The crawl move, every framespeed steps.
inline void CrawlMove(CInstance* self, CInstance* other, const CrawlerKind& kind) {
    using namespace game;
    if (T(self, var::latched)) {
        const double xx = V(self, var::xx), yy = V(self, var::yy), movesp = V(self, var::movesp);
        const bool clockwise = T(self, var::clockwise);
        CrawlTurn turn;
        if ((clockwise || kind.turnsBothWays) && CrawlTurnFor(clockwise, V(self, var::movedir), movesp, turn)) {
            if (!Meets(self, xx + turn.surfaceX, yy + turn.surfaceY, object::parentWall))
                Set(self, var::movedir, turn.outer);
            else if (Meets(self, xx + turn.aheadX, yy + turn.aheadY, object::parentWall))
                Set(self, var::movedir, turn.inner);
        }
        const double movedir = V(self, var::movedir);
        if (Same(movedir, 0)) Set(self, var::xsp, movesp), Set(self, var::ysp, 0);
        else if (Same(movedir, 270)) Set(self, var::xsp, 0), Set(self, var::ysp, movesp);
        else if (Same(movedir, 180)) Set(self, var::xsp, -movesp), Set(self, var::ysp, 0);
        else if (Same(movedir, 90)) Set(self, var::xsp, 0), Set(self, var::ysp, -movesp);
        const double diagonals[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        bool held = false;
        for (const auto& d : diagonals)
            if (Meets(self, xx + d[0], yy + d[1], object::parentWall)) {
                held = true;
                break;
            }
        if (!held) Set(self, var::latched, 0);
        if (!kind.onlyInView || Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) {
            Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
            Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        }
    }
    SetAlarm(self, 0, V(self, var::framespeed));
}

// The fall while not latched: gravity without a cap; only a landing from
// above makes it cling again.
inline void CrawlerFall(CInstance* self, CInstance* other, double headingWhileFalling) {
    using namespace game;
    Set(self, var::ysp, V(self, var::ysp) + GV(var::grav));
    Set(self, var::movedir, headingWhileFalling);
    Set(self, var::xsp, 0);
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
    if (Same(V(self, var::ycollision), 1)) {
        Set(self, var::ysp, 0);
        Set(self, var::latched, 1);
    }
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
}

inline void CrawlerCreate(CInstance* self, double ehp, double clockwise, double imgSp) {
    using namespace game;
    Set(self, var::ehp, ehp);
    Set(self, var::money, 6);
    Set(self, var::clockwise, clockwise);
    Set(self, var::movesp, 1);
    Set(self, var::movedir, 0);
    Set(self, var::framespeed, 2);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, imgSp);
    Set(self, var::grounded, 0);
    Set(self, var::latched, 0);
    Set(self, var::active, 1);
    SetAlarm(self, 0, 2);
    // The speeds of the start heading, 0.
    Set(self, var::xsp, 1);
    Set(self, var::ysp, 0);
}

// Steps 5 to 7 of both crawlers' Step: the hit stun and its sprite; answers
// whether the crawler is to die now.
inline bool CrawlerHitAndLife(CInstance* self, double normal, double stunned) {
    using namespace game;
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        SetAlarm(self, 1, 5);
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? stunned : normal);
    return EnemyDiesNow(self);
}

}  // namespace gc
