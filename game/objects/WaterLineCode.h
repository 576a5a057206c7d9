// What the two water lines share: the surface image (red in hard mode) and
// the row of surface pieces drawn across the whole room at the line's y.
#pragma once
#include "LevelObjectCode.h"

namespace gc::water {

inline void SurfaceLook(CInstance* self) {
    using namespace game;
    Set(self, var::waterSprite, GT(var::hardMode) ? sprite::sprWaterLine16red : sprite::sprWaterLine16);
}

inline void DrawSurface(CInstance* self, CInstance* other) {
    using namespace game;
    const double width = B(self, builtin::room_width), y = YOf(self);
    for (Set(self, var::i, 0); AtLeast(width, V(self, var::i)); Set(self, var::i, V(self, var::i) + 16))
        Call(self, other, func::draw_sprite, {*I(self, var::waterSprite), R(0), *I(self, var::i), R(y)});
}

}  // namespace gc::water
