// What the effect spawners share: the randomised count of a burst and the
// small offsets of its pieces.
#pragma once
#include <cmath>

#include "GameCode.h"

namespace gc {

// smx, smy, smokenum, vary := the burst's arguments; vary is truncated and
// smokenum becomes count + irandom_range(-vary, vary). Answers the number of
// pieces (smokenum truncated; none when 0 or less).
inline int BurstCount(CInstance* self, int argc, SValue** argv) {
    using namespace game;
    *I(self, var::smx) = Arg(argc, argv, 0);
    *I(self, var::smy) = Arg(argc, argv, 1);
    *I(self, var::smokenum) = Arg(argc, argv, 2);
    const double vary = std::trunc(Real(Arg(argc, argv, 3)));
    I(self, var::vary)->SetReal(vary);
    const double change = Real(Call(self, nullptr, func::irandom_range, {R(-vary), R(vary)}));
    SValue* count = I(self, var::smokenum);
    count->SetReal(Real(*count) + change);
    const double pieces = std::trunc(Real(*count));
    return pieces > 0 ? (pieces > 1e6 ? 1000000 : int(pieces)) : 0;
}

// choose(-2, -1, 0, 1, 2).
inline double SmallOffset(CInstance* self) {
    return Real(Call(self, nullptr, game::func::choose, {R(-2), R(-1), R(0), R(1), R(2)}));
}

}  // namespace gc
