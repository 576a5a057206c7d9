// What the floating bubbles and shards share: the sub-pixel position, the
// blink of a vanishing piece, the water test, the side bounce off a wall and
// the view's top edge.
#pragma once
#include "LevelObjectCode.h"

GAME_SCRIPT(checkOutOfViewV);
GAME_SCRIPT(gainOxygen);

namespace gc::floating {

inline void Blink(CInstance* self) {
    using namespace game;
    if (T(self, var::dissapearing)) Set(self, var::dflash, -V(self, var::dflash));
    else Set(self, var::dflash, -1);
}

// x, y := xx, yy rounded.
inline void Place(CInstance* self) {
    using namespace game;
    BSet(self, builtin::x, Round(V(self, var::xx)));
    BSet(self, builtin::y, Round(V(self, var::yy)));
}

inline void Move(CInstance* self, double xDamp, double yDamp) {
    using namespace game;
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    Set(self, var::xsp, V(self, var::xsp) * xDamp);
    Set(self, var::ysp, V(self, var::ysp) * yDamp);
    Place(self);
}

// Turns back from a wall of the family one step ahead, losing speed.
inline void SideBounce(CInstance* self, int32_t family, double keep) {
    using namespace game;
    if (Meets(self, V(self, var::xx) + V(self, var::xsp), V(self, var::yy), family))
        Set(self, var::xsp, -V(self, var::xsp) * keep);
}

inline bool InWater(CInstance* self) { return Meets(self, XOf(self), YOf(self), game::object::parentWater); }

inline double ViewTop(CInstance* self) { return Real(Run(vnx_Script___view_get, self, self, {R(1), R(0)})); }

inline void Start(CInstance* self, double imgSp) {
    using namespace game;
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    Set(self, var::imgSp, imgSp);
    BSet(self, builtin::image_speed, imgSp);
    BSet(self, builtin::image_index, level::Random(self, 7));
    Set(self, var::dissapearing, 0);
    Set(self, var::dflash, -1);
}

inline void DrawUnlessBlinkedOut(CInstance* self, CInstance* other) {
    using namespace game;
    if (T(self, var::dflash)) return;
    Call(self, other, func::draw_self);
}

}  // namespace gc::floating
