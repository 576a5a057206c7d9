// What the surface scenery shares: a still image on a random frame.
#pragma once
#include "../scripts/GameCode.h"

namespace scenery {

using namespace gc;
using namespace game;

// Animation off; any frame of the sprite, uniformly.
inline void StillOnRandomFrame(CInstance* self) {
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
    const double frames = Real(BuiltinGet(self, builtin::image_number));
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, Call(self, nullptr, func::irandom, {R(frames - 1)}));
}
inline void Material(CInstance* self, const char* kind) { *I(self, var::material) = SValue::String(kind); }

}  // namespace scenery
