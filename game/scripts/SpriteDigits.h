// The large digit sprites of the 4:3 side panels: frames 0-9 white, 10-19
// red, 20-29 black; the slash sprite's frame 0 white, 2 black.
#pragma once
#include "HudCode.h"

namespace gc {

constexpr int kWhiteDigits = 0, kRedDigits = 10, kBlackDigits = 20;

inline double DigitAt(CInstance* self, int k) { return Real(At(I(self, game::var::numb), k)); }
inline void DigitCell(CInstance* self, int k, int block, double x, double y) {
    DrawSprite(self, game::sprite::sprSpriteNumber, DigitAt(self, k) + block, x, y);
}

}  // namespace gc
