// What the level walls share: the dressing by neighbours (mask, pillar rule,
// corner highlights), the decoration dropped above open walls, the highlight
// drawing and the cleared set-up state.
#pragma once
#include "../scripts/WeaponCode.h"

namespace walls {

using namespace gc;
using namespace game;

inline bool OneOf(double v, std::initializer_list<double> list) {
    for (double d : list)
        if (Same(v, d)) return true;
    return false;
}

// The set-up steps shared with the ghost wall: neighbour mask against
// checkThing, the pillar rule, the corner highlights and the frame. With
// markSurrounded, a wall closed on every diagonal is marked for the tile.
inline void Dress(CInstance* self, int32_t kind, bool markSurrounded) {
    const double x = XOf(self), y = YOf(self);
    Set(self, var::checkThing, kind);
    Set(self, var::i, 0);
    auto add = [&](double bit) { Set(self, var::i, V(self, var::i) + bit); };
    if (Meets(self, x, y - 16, kind)) add(1);
    if (Meets(self, x + 16, y, kind)) add(2);
    if (Meets(self, x, y + 16, kind)) add(4);
    if (Meets(self, x - 16, y, kind)) add(8);
    const double pillar = V(self, var::isPillar);
    const double mask = V(self, var::i);
    if (Same(pillar, -1)) {
        if (OneOf(mask, {0, 2, 3, 6, 7, 10, 11, 14})) Set(self, var::i, 15);
        else if (OneOf(mask, {1, 4, 5, 9})) Set(self, var::i, 13);
    } else if (Same(pillar, 1)) {
        if (OneOf(mask, {0, 8, 9, 10, 11, 12, 13, 14})) Set(self, var::i, 15);
        else if (OneOf(mask, {1, 3, 4, 5})) Set(self, var::i, 7);
    }
    if (Same(V(self, var::i), 15) && !T(self, var::surrounded)) {
        const int32_t lights[] = {var::lightUpLeft, var::lightUpRight, var::lightDownLeft, var::lightDownRight};
        for (int32_t light : lights) Set(self, light, 1);
        Set(self, var::chkdist, 16);
        const double d = V(self, var::chkdist);
        const double offsets[4][2] = {{-d, -d}, {d, -d}, {-d, d}, {d, d}};
        for (int k = 0; k < 4; ++k)
            if (PointMeets(self, x + offsets[k][0], y + offsets[k][1], kind)) Set(self, lights[k], 0);
        bool all = true;
        for (int32_t light : lights) all = all && !T(self, light);
        if (all && markSurrounded) Set(self, var::surrounded, 1);
    }
    BSet(self, builtin::image_index, V(self, var::i));
}

// A third of the walls open above drop a decoration one cell higher.
inline void DropAbove(CInstance* self, int32_t object) {
    if (!OneOf(B(self, builtin::image_index), {0, 2, 6, 8, 10, 12, 14})) return;
    if (Same(Real(Pick(self, {R(0), R(0), R(1)})), 1)) Create(self, XOf(self), YOf(self) - 16, object);
}

inline void DrawHighlights(CInstance* self, CInstance* other) {
    Call(self, other, func::draw_self);
    if (!Same(B(self, builtin::image_index), 15)) return;
    const std::pair<int32_t, double> lights[] = {
        {var::lightUpLeft, 25}, {var::lightUpRight, 24}, {var::lightDownLeft, 21}, {var::lightDownRight, 20}};
    for (const auto& [light, frame] : lights)
        if (T(self, light))
            Call(self, other, func::draw_sprite, {BuiltinGet(self, builtin::sprite_index), R(frame), R(XOf(self)), R(YOf(self))});
}

inline void ZeroState(CInstance* self) {
    for (int32_t v : {var::checked, var::i, var::surrounded, var::isPillar, var::lightUpLeft, var::lightUpRight, var::lightDownLeft,
                      var::lightDownRight})
        Set(self, v, 0);
}

}  // namespace walls
