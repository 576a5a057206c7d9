// The work surfaces' target bracket: surfaceSet records whether it really set a
// target (a lost surface is not set), so that surfaceReset pops only what was
// pushed and a lost surface never unbalances the runner's surface stack.
#pragma once
#include <vector>

#include "GameCode.h"

namespace gc {

inline std::vector<bool>& SurfaceSetRecord() {
    static std::vector<bool> record;
    return record;
}

// Sets the surface as the drawing target when it exists; false when it does not.
inline bool TargetSurface(CInstance* self, CInstance* other, const SValue& surface) {
    if (!Truth(Call(self, other, game::func::surface_exists, {surface}))) return false;
    Call(self, other, game::func::surface_set_target, {surface});
    return true;
}
inline void ResetTarget(CInstance* self, CInstance* other) { Call(self, other, game::func::surface_reset_target); }

// The caller's sprite, frame, scale, angle and alpha at its position relative to
// view 0's top-left corner, with a white blend colour.
inline void DrawSelfViewRelative(CInstance* self, CInstance* other, double viewX, double viewY) {
    using namespace game;
    Call(self, other, func::draw_sprite_ext,
         {BuiltinGet(self, builtin::sprite_index), BuiltinGet(self, builtin::image_index),
          R(Real(BuiltinGet(self, builtin::x)) - viewX), R(Real(BuiltinGet(self, builtin::y)) - viewY),
          BuiltinGet(self, builtin::image_xscale), BuiltinGet(self, builtin::image_yscale), BuiltinGet(self, builtin::image_angle),
          R(0xFFFFFF), BuiltinGet(self, builtin::image_alpha)});
}

// The light stamp's position: the caller's coordinate snapped to an even room
// coordinate (the built-in round's ties go to even), made view-relative.
inline double EvenSnapped(CInstance* self, CInstance* other, double coordinate, double viewOrigin) {
    return Real(Call(self, other, game::func::round, {R(coordinate / 2)})) * 2 - viewOrigin;
}

}  // namespace gc
