// What the two balloons share: a free balloon rises until a wall stops it and
// is grabbed by the player touching its string; a held one hangs on its
// string above the player and follows; an enemy bursts either into six
// player explosions.
#pragma once
#include "PickupCode.h"

namespace gc {

// The sub-pixel position xx, yy starts on the placed position; every step moves it and rounds it
// back into x and y.
inline void BalloonCreate(CInstance* self) {
    using namespace game;
    Set(self, var::held, 0);
    Set(self, var::stringLength, 20);
    Set(self, var::imgSp, 0.08);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    BSet(self, builtin::image_index, 0);
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xMove, 0);
}

// An assignment made only when the value differs, so an unchanged sprite keeps its animation.
inline void SetIfDiffers(CInstance* self, int32_t ref, double value) {
    if (!Same(B(self, ref), value)) BSet(self, ref, value);
}

// The tie point starts on the player and climbs one pixel at a time until a wall lies 4 pixels
// above it or it passes stringLength above the player; with no wall and length 20 it stops at ply
// - 21.
inline void BalloonHeld(CInstance* self) {
    using namespace game;
    if (!GT(var::ballooning)) GSet(var::ballooning, 1);
    Set(self, var::stringLength, GT(var::spinJumping) ? 10 : 20);
    const double length = V(self, var::stringLength);
    const double plx = GV(var::plx), ply = GV(var::ply);
    double pointx = plx, pointy = ply;
    // (bounded: a tie point never rises more than a screen above the player)
    for (int guard = 0; guard < 4096; ++guard) {
        const SValue wall = Call(self, self, func::collision_point, {R(pointx), R(pointy - 4), R(object::parentWall), R(0), R(0)});
        if (!Same(Real(wall), kNoone) && Truth(wall)) break;
        pointy -= 1;
        if (Less(pointy, ply - length)) break;
    }
    const double xx = V(self, var::xx);
    // The tie point sags by half the horizontal gap, so a balloon 10 pixels to one side aims 5
    // pixels lower.
    pointy += std::fabs(pointx - xx) * 0.5;
    Set(self, var::pointx, pointx);
    Set(self, var::pointy, pointy);
    // The sideways pull is the gap over half the string: a gap of 10 gives 1 per step with length
    // 20, and 2 while spin jumping (length 10).
    const double move = (pointx - xx) / (length / 2);
    Set(self, var::xMove, move);
    Set(self, var::xx, xx + move);
    const double yy = V(self, var::yy);
    // The balloon closes a quarter of its vertical gap while it is above ply - length, else a
    // tenth; at ply - 30 aiming for ply - 21 it moves 2.25.
    Set(self, var::yy, yy + (pointy - yy) / (Less(yy, ply - length) ? 4 : 10));
    // While pulled, the animation stops and the frame shows the pull: above 1.2 gives frame 1, up
    // to 1.2 gives frame 0, below -1.2 gives frame 3, and the rest of the negative side gives
    // frame 2.
    if (Greater(std::fabs(move), 0.2)) {
        SetIfDiffers(self, builtin::sprite_index, sprite::sprHeartBalloonPull);
        SetIfDiffers(self, builtin::image_speed, 0);
        if (Greater(move, 0)) SetIfDiffers(self, builtin::image_index, Greater(move, 1.2) ? 1 : 0);
        if (Less(move, 0)) SetIfDiffers(self, builtin::image_index, Less(move, -1.2) ? 3 : 2);
    } else {
        SetIfDiffers(self, builtin::sprite_index, sprite::sprHeartBalloon);
        if (!Equal(BuiltinGet(self, builtin::image_speed), *I(self, var::imgSp)))
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    }
}

inline void BalloonFree(CInstance* self) {
    using namespace game;
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    // The grab test runs down the drawn string, stringLength + 4 pixels long. On a grab,
    // ballooning holds this balloon's id rather than 1.
    const SValue player = Call(self, self, func::collision_line,
                               {R(x), R(y), R(x), R(y + V(self, var::stringLength) + 4), R(object::objPlayer_n), R(0), R(0)});
    if (!Same(Real(player), kNoone) && Truth(player)) {
        Set(self, var::held, 1);
        *G(var::ballooning) = BuiltinGet(self, builtin::id);
    }
    // With no wall ahead, ysp falls by 0.02 per step and is pinned at -0.8, so from rest it needs
    // 40 steps to reach full rise. A wall ahead zeroes ysp.
    if (!Meets(self, V(self, var::xx), V(self, var::yy) + V(self, var::ysp), object::parentWall)) {
        Set(self, var::maxAscSp, -0.8);
        if (AtLeast(V(self, var::maxAscSp), V(self, var::ysp))) Set(self, var::ysp, V(self, var::maxAscSp));
        else Set(self, var::ysp, V(self, var::ysp) - 0.02);
    } else {
        Set(self, var::ysp, 0);
    }
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
}

inline void BalloonStep(CInstance* self) {
    if (T(self, game::var::held)) BalloonHeld(self);
    else BalloonFree(self);
    // Both branches only move xx and yy, and the drawn position follows them here.
    BSet(self, game::builtin::x, Round(V(self, game::var::xx)));
    BSet(self, game::builtin::y, Round(V(self, game::var::yy)));
}

inline void BalloonBurst(CInstance* self, CInstance* other) {
    using namespace game;
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    // The burst leaves three bullet explosions and three small explosions on the balloon's drawn
    // position, then clears ballooning.
    for (int k = 0; k < 3; ++k) Create(self, x, y, object::bulletExplosion1);
    for (int k = 0; k < 3; ++k) Create(self, x, y, object::explosionSmall);
    Call(self, other, func::instance_destroy);
    GSet(var::ballooning, 0);
}

inline void BalloonDraw(CInstance* self, CInstance* other) {
    using namespace game;
    Call(self, other, func::draw_set_colour, {R(16777215)});
    const SValue x = BuiltinGet(self, builtin::x), y = BuiltinGet(self, builtin::y);
    // The string is white. It runs to the player while held, and otherwise straight down along the
    // same line the grab test uses.
    if (T(self, var::held)) Call(self, other, func::draw_line, {x, y, *G(var::plx), *G(var::ply)});
    else Call(self, other, func::draw_line, {x, y, x, R(Real(y) + V(self, var::stringLength) + 4)});
    Call(self, other, func::draw_self);
}

}  // namespace gc
