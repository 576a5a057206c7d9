// What the start and goal time fields share: their size, the ring they draw
// (jittering between 128 and 130, held still in a time stop, shown only
// while the camera is inside the shaft) and the wind while the player is in.
#pragma once
#include "LevelObjectCode.h"

namespace gc::field {

inline void Large(CInstance* self) {
    using namespace game;
    BSet(self, builtin::image_xscale, 2);
    BSet(self, builtin::image_yscale, 2);
    Set(self, var::radius, RandomRange(self, 128, 130));
}

inline void DrawRing(CInstance* self, CInstance* other) {
    using namespace game;
    if (!GT(var::pTimeStop)) Set(self, var::radius, RandomRange(self, 128, 130));
    CInstance* camera = level::FirstCamera(self);
    if (!camera) return;
    const double camx = XOf(camera);
    if (!Greater(camx, 160) || !Less(camx, B(self, builtin::room_width) - 160)) return;
    const double x = XOf(self), y = YOf(self), radius = V(self, var::radius);
    Call(self, other, func::draw_set_colour, {R(16777215)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius), R(1)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius - 1), R(1)});
    Call(self, other, func::draw_set_colour, {R(255)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius + 1), R(1)});
}

}  // namespace gc::field
