// What the gate and its switch share: the break passed to the gates beside a
// cell, each told the side it comes from (1 above, 2 right, 3 below, 4 left),
// a side once given never replaced.
#pragma once
#include "LevelObjectCode.h"

namespace gc::gate {

inline void PassBreak(CInstance* self) {
    using namespace game;
    const double x = XOf(self), y = YOf(self);
    const double cells[4][3] = {{0, -16, 3}, {0, 16, 1}, {-16, 0, 2}, {16, 0, 4}};
    for (const auto& c : cells) {
        Set(self, var::target, PlaceHit(self, x + c[0], y + c[1], object::Gate));
        if (CInstance* gate = Inst(*I(self, var::target)))
            if (Same(V(gate, var::breaking), 0)) Set(gate, var::breaking, c[2]);
    }
}

}  // namespace gc::gate
